#pragma once
// Writing bytes whole at an offset of an open POSIX file descriptor, past
// short writes and interrupted calls. POSIX builds only (write_at_posix.cpp).
#include <cstdint>
#include <string_view>

namespace vorn {

// Writes `bytes` whole at `at`; false, with errno telling why, when it cannot.
bool writeWholeAt(int fd, std::string_view bytes, std::uint64_t at);

}  // namespace vorn

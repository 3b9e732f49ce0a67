#pragma once
// Writes a file so that it is either complete or left as it was: the bytes
// go to a temporary file beside the target, which is then renamed over it.
// A full disk or a failed write never leaves a truncated file under the
// target's name.
#include <filesystem>
#include <initializer_list>
#include <string_view>

namespace vorn {

// Writes the parts one after another as `target`, replacing any file of that
// name. Throws IoError naming the target and the system's reason.
void replaceFile(const std::filesystem::path& target, std::initializer_list<std::string_view> parts);

}  // namespace vorn

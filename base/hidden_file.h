#pragma once
// Files of the program's own beside the KS files (the lock, the trip ledger)
// are hidden from a folder's ordinary listing: by their leading '.' on POSIX,
// by the hidden attribute on Windows.
#include <filesystem>

namespace vorn {

// Sets the hidden attribute where the platform has one; a failure leaves the
// file shown, which harms nothing.
void hideFile(const std::filesystem::path& file);

}  // namespace vorn

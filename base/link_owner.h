#pragma once
// Links of other users among the folders a batch writes into. Operators link
// a "국토부파일" or a result folder to another disk, and such links of their
// own are followed. A link that another local user made (in a folder both
// can write) would lead the conversion's files wherever that user likes, so
// it is refused. Root's links are the system's and count as one's own.
// One platform implementation each: link_owner_posix.cpp, link_owner_windows.cpp.
#include <filesystem>

namespace vorn {

// Throws IoError (CreateOutput) naming `folder` when it is a link owned by
// another user than the one running and root. Nothing for anything else,
// and nothing when it is not there.
void refuseOtherUsersLink(const std::filesystem::path& folder);

}  // namespace vorn

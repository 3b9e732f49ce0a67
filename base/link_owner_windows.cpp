// Link owners on Windows: only administrators (or developer mode) create
// symbolic links there, and their owners are not told apart; links are
// followed as the operator's own.
#include "base/link_owner.h"

namespace vorn {

void refuseOtherUsersLink(const std::filesystem::path&) {}

}  // namespace vorn

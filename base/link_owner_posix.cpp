// Link owners on POSIX: lstat's st_uid against the effective user.
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "base/error.h"
#include "base/link_owner.h"

namespace vorn {

void refuseOtherUsersLink(const std::filesystem::path& folder) {
  // A path that ends in a separator names the folder before it; lstat would
  // look through the link.
  const std::filesystem::path name = folder.has_filename() ? folder : folder.parent_path();
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
  if (st.st_uid == ::geteuid() || st.st_uid == 0) return;
  throw IoError(IoError::Kind::CreateOutput, name, "a link of another user, not followed",
                std::make_error_code(std::errc::operation_not_permitted));
}

}  // namespace vorn

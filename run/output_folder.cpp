// Where the KS files of a batch go.
//
// The folders come from folder dialogs (no trailing separator except for a
// root) or from dropped items, so a trailing separator is dropped before the
// holding folder is taken: "/data/in/" is held by "/data" like "/data/in".
#include <cerrno>
#include <system_error>

#include "base/error.h"
#include "base/link_owner.h"
#include "base/utf8_path.h"
#include "ks/ks_file.h"
#include "run/batch.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

fs::path withoutTrailingSeparator(const fs::path& p) {
  fs::path out = p;
  while (!out.has_filename() && out.has_relative_path()) out = out.parent_path();
  return out;
}

}  // namespace

fs::path ksOutputFolderInside(const fs::path& folder) {
  return folder / utf8Path(kKsOutputFolderName) / "";
}

fs::path ksOutputFolderBeside(const fs::path& item) {
  const fs::path p = withoutTrailingSeparator(item);
  // A root ("/" or "C:\") holds its own KS output folder.
  const fs::path holder = p.has_relative_path() ? p.parent_path() : p;
  return ksOutputFolderInside(holder);
}

fs::path buttonBatchOutputFolder(const fs::path& inputFolder, const OutputFolderAnswer& answer) {
  // Yes with the folder dialog cancelled is taken like no, never the root of
  // the current drive.
  if (answer.yes && answer.chosenFolder) return ksOutputFolderInside(*answer.chosenFolder);
  return ksOutputFolderBeside(inputFolder);
}

fs::path dropBatchOutputFolder(const fs::path& firstDroppedItem, const OutputFolderAnswer& answer) {
  if (answer.yes && answer.chosenFolder) return ksOutputFolderInside(*answer.chosenFolder);
  return ksOutputFolderBeside(firstDroppedItem);
}

void ensureKsOutputFolder(const fs::path& ksOutputFolder) {
  // Links of other users are not followed: the KS output folder, "Error" and
  // the result folders (ks_file.cpp asks again before each KS file).
  refuseOtherUsersLink(ksOutputFolder);
  refuseOtherUsersLink(withoutTrailingSeparator(ksOutputFolder) / "Error");
  for (int i = 0; i < ks::kResultFolderCount; ++i)
    refuseOtherUsersLink(ks::resultFolderPath(withoutTrailingSeparator(ksOutputFolder), static_cast<ks::ResultFolder>(i)));
  std::error_code ec;
  if (fs::is_directory(ksOutputFolder, ec)) return;
  fs::create_directories(ksOutputFolder, ec);
  // create_directories reports no error when the last part already exists as
  // a file; that is no folder to write into either.
  if (!ec && !fs::is_directory(ksOutputFolder, ec)) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) throw IoError(IoError::Kind::CreateOutput, ksOutputFolder, "cannot create folder", ec);
}

}  // namespace vorn

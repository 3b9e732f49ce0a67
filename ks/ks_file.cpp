/*
 * Turns result folders into names and paths and back, builds KS file names, and puts a finished KS
 * text on the disk. One table indexed by the ResultFolder value serves the folder lookups in both
 * directions. A file name comes in two steps: ksFileStem takes the date, plate and driver-code
 * tail once, and withNumber sets a day-sequence number between them. writeKsFile checks the
 * folders for links before it creates or writes anything.
 */
#include "ks/ks_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "base/cp949.h"
#include "base/error.h"
#include "base/link_owner.h"
#include "base/replace_file.h"
#include "base/utf8_path.h"

namespace vorn::ks {
namespace {

struct FolderNames {
  std::string_view shown;  // with "\"
  std::string_view leaf;   // the folder itself
  bool belowError;
};

// The rows stand in the order of the ResultFolder enumerators, because the enum value is the index
// here and the index is cast back to the enum.
constexpr FolderNames kFolders[kResultFolderCount] = {
    {"정상", "정상", false},
    {"Error\\이상_10분미만", "이상_10분미만", true},
    {"Error\\이상_속도없음", "이상_속도없음", true},
    {"Error\\이상_일운행거리 0", "이상_일운행거리 0", true},
    {"Error\\이상_일운행거리 음수", "이상_일운행거리 음수", true},
    {"Error\\이상_총운행거리 0", "이상_총운행거리 0", true},
    {"Error\\이상_총운행거리 음수", "이상_총운행거리 음수", true},
};

}  // namespace

std::string_view resultFolderName(ResultFolder folder) { return kFolders[static_cast<int>(folder)].shown; }

std::optional<ResultFolder> resultFolderNamed(std::string_view name) {
  for (int i = 0; i < kResultFolderCount; ++i)
    if (kFolders[i].shown == name) return static_cast<ResultFolder>(i);
  return std::nullopt;
}

std::filesystem::path resultFolderPath(const std::filesystem::path& ksOutputFolder, ResultFolder folder) {
  const FolderNames& f = kFolders[static_cast<int>(folder)];
  std::filesystem::path p = ksOutputFolder;
  // Joined as a path component of its own, since the "\" in the shown name separates folders only
  // on Windows.
  if (f.belowError) p /= "Error";
  return p / utf8Path(f.leaf);
}

std::optional<ResultFolder> resultFolderOf(const std::filesystem::path& folder) {
  // A path given with a separator at its end names the folder before it.
  const std::filesystem::path path = folder.has_filename() ? folder : folder.parent_path();
  for (int i = 0; i < kResultFolderCount; ++i) {
    const FolderNames& f = kFolders[i];
    if (path.filename() != utf8Path(f.leaf)) continue;
    // A folder named like a fault folder counts only directly below "Error"; "정상" is taken under
    // any parent.
    if (!f.belowError || path.parent_path().filename() == "Error") return static_cast<ResultFolder>(i);
  }
  return std::nullopt;
}

KsFileStem ksFileStem(DateTime tripStart, const HeaderBuffer& header) {
  KsFileStem stem;
  stem.front = formatYyyymmdd(tripStart);
  stem.front += '-';
  stem.front += cp949::toUtf8(std::string_view(header.data() + khdr::Registration, khdr::RegistrationSize));
  stem.back.assign(header.data() + khdr::DriverTail, khdr::DriverTailSize);
  stem.back += ".txt";
  return stem;
}

std::string KsFileStem::withNumber(std::uint32_t daySequence) const {
  std::string name = front;
  name += "-S-";
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, daySequence).ptr;
  // At least two digits, as %02u prints them: 7 gives "07", 123 stays "123".
  if (end - digits < 2) name += '0';
  name.append(digits, end);
  name += '-';
  name += back;
  return name;
}

std::string ksFileName(DateTime tripStart, const HeaderBuffer& header, std::uint32_t daySequence) {
  return ksFileStem(tripStart, header).withNumber(daySequence);
}

void writeKsFile(const std::filesystem::path& folder, std::string_view fileName, std::string_view ksText) {
  // Another user's link as the result folder or the one above it is refused, not followed.
  refuseOtherUsersLink(folder.parent_path());
  refuseOtherUsersLink(folder);
  std::error_code ignored;
  // A folder that cannot be created shows as the failing file creation below.
  std::filesystem::create_directories(folder, ignored);

  // The line end is added here, so ksText must come without one.
  replaceFile(folder / utf8Path(fileName), {ksText, "\r\n"});
}

}  // namespace vorn::ks

#include "ks/ks_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "dtg/cp949.h"
#include "dtg/error.h"
#include "dtg/utf8_path.h"

namespace vorn::ks {
namespace {

struct FolderNames {
  std::string_view shown;  // with "\"
  std::string_view leaf;   // the folder itself
  bool belowError;
};

constexpr FolderNames kFolders[kResultFolderCount] = {
    {"정상", "정상", false},
    {"Error\\이상_10분미만", "이상_10분미만", true},
    {"Error\\이상_속도없음", "이상_속도없음", true},
    {"Error\\이상_일운행거리 0", "이상_일운행거리 0", true},
    {"Error\\이상_일운행거리 음수", "이상_일운행거리 음수", true},
    {"Error\\이상_총운행거리 0", "이상_총운행거리 0", true},
    {"Error\\이상_총운행거리 음수", "이상_총운행거리 음수", true},
};

std::error_code lastError(int fallback = EIO) {
  return std::error_code(errno ? errno : fallback, std::generic_category());
}

std::FILE* openForWriting(const std::filesystem::path& p) {
#ifdef _WIN32
  return _wfopen(p.c_str(), L"wb");
#else
  return std::fopen(p.c_str(), "wb");
#endif
}

}  // namespace

std::string_view resultFolderName(ResultFolder folder) { return kFolders[static_cast<int>(folder)].shown; }

std::filesystem::path resultFolderPath(const std::filesystem::path& ksOutputFolder, ResultFolder folder) {
  const FolderNames& f = kFolders[static_cast<int>(folder)];
  std::filesystem::path p = ksOutputFolder;
  if (f.belowError) p /= "Error";
  return p / utf8Path(f.leaf);
}

std::string ksFileName(DateTime tripStart, const HeaderBuffer& header, std::uint32_t daySequence) {
  std::string name = formatYyyymmdd(tripStart);
  name += '-';
  name += cp949::toUtf8(std::string_view(header.data() + khdr::Registration, khdr::RegistrationSize));
  name += "-S-";
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, daySequence).ptr;
  if (end - digits < 2) name += '0';
  name.append(digits, end);
  name += '-';
  name.append(header.data() + khdr::DriverTail, khdr::DriverTailSize);
  name += ".txt";
  return name;
}

void writeKsFile(const std::filesystem::path& folder, std::string_view fileName, std::string_view ksText) {
  std::error_code ignored;
  // A folder that cannot be created shows as the failing file creation below.
  std::filesystem::create_directories(folder, ignored);

  const std::filesystem::path target = folder / utf8Path(fileName);
  std::filesystem::path temp = target;
  temp += ".tmp";

  errno = 0;
  std::FILE* f = openForWriting(temp);
  if (!f) throw IoError(IoError::Kind::CreateOutput, target, "cannot create", lastError());

  // The text is one block in memory already: write it straight through.
  std::setvbuf(f, nullptr, _IONBF, 0);
  errno = 0;
  bool ok = std::fwrite(ksText.data(), 1, ksText.size(), f) == ksText.size() &&
            std::fwrite("\r\n", 1, 2, f) == 2 && std::fflush(f) == 0;
  std::error_code reason = ok ? std::error_code() : lastError();
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    reason = lastError();
  }
  if (!ok) {
    std::filesystem::remove(temp, ignored);
    throw IoError(IoError::Kind::WriteOutput, target, "cannot write", reason);
  }

  std::error_code renameError;
  std::filesystem::rename(temp, target, renameError);
  if (renameError) {
    std::filesystem::remove(temp, ignored);
    throw IoError(IoError::Kind::CreateOutput, target, "cannot create", renameError);
  }
}

}  // namespace vorn::ks

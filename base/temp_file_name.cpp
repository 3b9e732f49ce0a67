// The name pattern of temporary files and the check on a target before it is
// replaced; the same on every platform.
#include <cstdint>
#include <system_error>

#include "base/error.h"
#include "base/temp_file.h"

namespace vorn {
namespace {

constexpr std::string_view kLetters = "0123456789abcdefghijklmnopqrstuvwxyz";

bool isTempLetter(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string tempFileName(std::string_view targetName, std::string_view randomLetters) {
  std::string name = ".";
  name += targetName;
  name += '.';
  name += randomLetters;
  name += kTempNameSuffix;
  return name;
}

std::string randomTempLetters() {
  // One 64-bit draw gives all twelve letters (36^12 < 2^64).
  static_assert(kTempNameRandomLength == 12);
  std::uint64_t bits = unpredictableBits();
  std::string letters(kTempNameRandomLength, '0');
  for (char& c : letters) {
    c = kLetters[bits % kLetters.size()];
    bits /= kLetters.size();
  }
  return letters;
}

bool isTempFileName(std::string_view name) {
  // "." + at least one character + "." + letters + suffix.
  const std::size_t minimum = 1 + 1 + 1 + kTempNameRandomLength + kTempNameSuffix.size();
  if (name.size() < minimum || name.front() != '.' || !name.ends_with(kTempNameSuffix)) return false;
  const std::size_t lettersAt = name.size() - kTempNameSuffix.size() - kTempNameRandomLength;
  if (name[lettersAt - 1] != '.') return false;
  for (std::size_t i = lettersAt; i < lettersAt + kTempNameRandomLength; ++i)
    if (!isTempLetter(name[i])) return false;
  return true;
}

void refuseNonRegularTarget(const std::filesystem::path& target) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(target, ec);
  switch (st.type()) {
    case fs::file_type::not_found:
    case fs::file_type::regular:
    case fs::file_type::symlink:
      return;
    case fs::file_type::none:  // cannot be told: creating the file beside it says why
      return;
    case fs::file_type::directory:
      throw IoError(IoError::Kind::CreateOutput, target, "cannot replace a folder by a file",
                    std::make_error_code(std::errc::is_a_directory));
    case fs::file_type::fifo:
      throw IoError(IoError::Kind::CreateOutput, target, "cannot replace a named pipe by a file",
                    std::make_error_code(std::errc::file_exists));
    case fs::file_type::socket:
      throw IoError(IoError::Kind::CreateOutput, target, "cannot replace a socket by a file",
                    std::make_error_code(std::errc::file_exists));
    default:
      throw IoError(IoError::Kind::CreateOutput, target, "cannot replace a device or special file by a file",
                    std::make_error_code(std::errc::file_exists));
  }
}

}  // namespace vorn

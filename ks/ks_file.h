#pragma once
// KS file names, the tree of result folders, and writing a KS file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/date_time.h"
#include "ks/ks_record.h"

namespace vorn::ks {

// Where a converted trip goes: "정상", or one fault folder below "Error".
enum class ResultFolder {
  Normal,
  ShorterThanTenMinutes,
  NoSpeed,
  DailyDistanceZero,
  DailyDistanceNegative,
  TotalDistanceZero,
  TotalDistanceNegative,
};
inline constexpr int kResultFolderCount = 7;

// The folder's name as the system shows it, UTF-8, with "\" between "Error"
// and the fault folder: "정상", "Error\이상_10분미만", ...
std::string_view resultFolderName(ResultFolder folder);

// The result folder shown as `name` (resultFolderName); none for another text.
std::optional<ResultFolder> resultFolderNamed(std::string_view name);

// The folder below the KS output folder. "Error" is a real folder holding
// the fault folders on every platform.
std::filesystem::path resultFolderPath(const std::filesystem::path& ksOutputFolder, ResultFolder folder);

// The result folder that `folder` is ("정상", or a fault folder whose parent
// is "Error"), judged by the last names of the path; none for another folder.
std::optional<ResultFolder> resultFolderOf(const std::filesystem::path& folder);

// start date "yyyymmdd" + "-" + plate (header bytes 39..50, decoded from
// CP949) + "-S-%02u-" of the day-sequence number + driver-code tail (header
// bytes 72..78) + ".txt". UTF-8.
std::string ksFileName(DateTime tripStart, const HeaderBuffer& header, std::uint32_t daySequence);

// A trip's KS file name without its day-sequence number: what lies before
// the middle part ("yyyymmdd-" + plate) and after it (driver-code tail +
// ".txt"), so that the names of several numbers are built with one decoding
// of the plate. The plate holds no '-' and the tail is seven digits, so two
// names are equal exactly when their stems and their numbers are.
struct KsFileStem {
  std::string front;
  std::string back;
  std::string withNumber(std::uint32_t daySequence) const;
};
KsFileStem ksFileStem(DateTime tripStart, const HeaderBuffer& header);

// Writes `ksText` (CP949 bytes) followed by CR LF as `fileName` (UTF-8) into
// `folder`, creating the folder with its parents when missing. The bytes go
// to a temporary file beside the target which is then renamed over it, so
// the target is either the complete new file or left as it was. Throws
// IoError naming the target path and the system's reason.
void writeKsFile(const std::filesystem::path& folder, std::string_view fileName, std::string_view ksText);

}  // namespace vorn::ks

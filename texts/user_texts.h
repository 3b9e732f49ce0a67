#pragma once
// The Korean texts a user reads beyond the window's own captions: error
// boxes and their one-line form in the on-screen log, what a batch that
// converted nothing (or not everything) says, the confirmations and
// warnings of the saves, and the labels of the report window. One home, in
// UTF-8 and without Qt, for the window, its grids, the report window and
// the command line, so the same event is told in the same words.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace vorn::texts {

// --- Errors ---

// "<what>\n경로: <path>\n원인: <reason>"
std::string errorMessage(const std::string& what, const std::string& path, const std::string& reason);

// For an error that ended an action: an IoError by what it could not do, on
// which path, with the system's reason; any other error with the text it
// carries.
std::string errorMessage(const std::exception& error);

// The same on one line, for the on-screen log: "<what> 경로: <path> 원인: <reason>".
std::string errorLine(const std::exception& error);

// A folder that a search could not list.
std::string folderSearchMessage(const std::filesystem::path& folder, std::error_code reason);

// What the window says of an error it knows nothing about.
inline constexpr const char* kUnknownError = "변환 중 알 수 없는 오류가 발생했습니다.";

// --- A batch ---

// The titles of the two folder dialogs: where the recordings are, and where
// the KS files go (the folder "국토부파일" is made in it).
inline constexpr const char* kInputFolderDialogTitle = "입력 폴더 선택 - 변환할 DTG 파일이 있는 폴더";
inline constexpr const char* kOutputFolderDialogTitle = "출력 폴더 선택 - 국토부파일(KS 파일)을 만들 폴더";

// The batch asked to convert `where` (the input folder, or the dropped
// items) found no DTG file there: "변환할 DTG 파일이 없습니다: <where>".
std::string noDtgFilesText(const std::vector<std::filesystem::path>& where);
// "<name>: 기록된 운행이 없습니다"
std::string noTripsText(const std::filesystem::path& file);

// What a batch that ran to its end counts besides its KS files; the
// completion caption tells the counts that are not zero.
struct BatchCounts {
  int failedFiles = 0;  // input files that could not be read
  std::int64_t alreadyConverted = 0;  // trips whose KS file the folder already held
};
// The completion caption's lines: the plain completion text when every
// count is zero, otherwise what went wrong in place of its first line.
std::vector<std::string> completionLines(const BatchCounts& counts);

// Another conversion writes into the KS output folder: the caption's first
// line while this batch waits for it (the folder and "잠시만 기다려 주십시요"
// follow).
inline constexpr const char* kWaitingForOutputFolder = "다른 변환 작업이 끝나기를 기다리는 중입니다...";
// The on-screen log's line of that wait: the folder and who holds it, as
// its lock file tells ("<user> on <host>, process <id>, since ...").
std::string waitingForHolderLine(const std::filesystem::path& ksOutputFolder, const std::string& holder);
// The question when the wait has lasted its limit ("예": wait as long again).
std::string keepWaitingQuestion(const std::filesystem::path& ksOutputFolder, const std::string& holder);

// A drop while a batch runs: one more line below the caption.
inline constexpr const char* kDropWhileBusy = "변환이 끝난 뒤에 다시 놓아 주십시오.";

// --- Saves ---

inline constexpr const char* kCannotSave = "파일을 저장할 수 없습니다.";

// The caption line after a save: "저장했습니다: <file>".
std::string savedText(const std::string& file);
// "Sec Data Save" with no trip selected in the trip grid.
inline constexpr const char* kNoTripSelected = "저장할 운행이 선택되지 않았습니다. 운행 목록에서 운행을 선택해 주십시오.";

// --- The driving report ---

inline constexpr const char* kShowReport = "운행 분석 보기";
// The right-click menu's entry while the last KS output folder has a ledger:
// the report window on the fleet's periods.
inline constexpr const char* kShowPeriodHistory = "운행 이력";

}  // namespace vorn::texts

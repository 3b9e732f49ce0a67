/*
 * Builds the messages a user reads from exceptions, paths and batch counts. Errors with a path go
 * through the three-part errorMessage, which fixes the layout of cause, path and reason; errorLine
 * then flattens the finished message for the log. The functions keep no state and return new UTF-8
 * strings, so they can be called in any order.
 */
#include "texts/user_texts.h"

#include "base/error.h"
#include "base/error_text.h"
#include "base/utf8_path.h"
#include "run/output_folder_lock.h"

namespace vorn::texts {

namespace {

std::string whatFailed(const IoError& e) {
  // A folder's path ends in a separator (the KS output folder always does).
  const bool folder = !e.path().has_filename();
  switch (e.kind()) {
    case IoError::Kind::OpenInput: return "파일을 열 수 없습니다.";
    case IoError::Kind::ReadInput: return "파일을 읽을 수 없습니다.";
    case IoError::Kind::CreateOutput: return folder ? "폴더를 만들 수 없습니다." : "파일을 만들 수 없습니다.";
    case IoError::Kind::WriteOutput: return "파일에 쓸 수 없습니다.";
  }
  // Reached by a kind the switch does not name. With no default label, a compiler can still warn
  // when a new kind is added without a text.
  return "파일을 처리할 수 없습니다.";
}

constexpr const char* kConversionError = "변환 중 오류가 발생했습니다.";

}  // namespace

std::string errorMessage(const std::string& what, const std::string& path, const std::string& reason) {
  return what + "\n경로: " + path + "\n원인: " + reason;
}

std::string errorMessage(const std::exception& error) {
  // The pointer form of dynamic_cast gives null for another type instead of throwing, so each
  // known error is tried in turn and the rest fall through to the general text.
  if (const auto* io = dynamic_cast<const IoError*>(&error))
    return errorMessage(whatFailed(*io), pathUtf8(io->path()), errorText(io->reason()));
  if (const auto* busy = dynamic_cast<const OutputFolderBusy*>(&error))
    return pathUtf8(busy->folder()) + " 폴더에 다른 변환 작업이 쓰고 있어 변환하지 않았습니다" +
           (busy->holder().empty() ? std::string() : " (" + busy->holder() + ")") + ".";
  // Not a file error: the text names what it knows.
  std::string text = kConversionError;
  // An exception with an empty text gets no reason line, rather than a heading with nothing after
  // it.
  if (const std::string reason = error.what(); !reason.empty()) text += "\n원인: " + reason;
  return text;
}

std::string waitingForHolderLine(const std::filesystem::path& ksOutputFolder, const std::string& holder) {
  return pathUtf8(ksOutputFolder) + " 폴더에 다른 변환 작업이 쓰고 있어 기다립니다" +
         (holder.empty() ? std::string() : " (" + holder + ")");
}

std::string keepWaitingQuestion(const std::filesystem::path& ksOutputFolder, const std::string& holder) {
  return pathUtf8(ksOutputFolder) + " 폴더에 다른 변환 작업이 아직 쓰고 있습니다" +
         (holder.empty() ? std::string() : "\n(" + holder + ")") + ".\n계속 기다리시겠습니까?";
}

std::string errorLine(const std::exception& error) {
  std::string line = errorMessage(error);
  // Works byte by byte without harming Korean text: in UTF-8 no byte of a multi-byte character
  // equals a line break.
  for (char& c : line)
    if (c == '\n') c = ' ';
  return line;
}

std::string folderSearchMessage(const std::filesystem::path& folder, std::error_code reason) {
  return errorMessage("폴더를 검색할 수 없습니다.", pathUtf8(folder), errorText(reason));
}

std::string noDtgFilesText(const std::vector<std::filesystem::path>& where) {
  std::string text = "변환할 DTG 파일이 없습니다";
  // The first path follows a colon and later ones a comma, as in ": A, B". An empty list leaves
  // the bare sentence.
  for (std::size_t i = 0; i < where.size(); ++i) text += (i == 0 ? ": " : ", ") + pathUtf8(where[i]);
  return text;
}

std::string noTripsText(const std::filesystem::path& file) { return pathUtf8(file.filename()) + ": 기록된 운행이 없습니다"; }

// Returns two lines in every case. With 2 failed files and 5 trips already converted, the first
// tells of both and the second asks the user to check the folder.
std::vector<std::string> completionLines(const BatchCounts& counts) {
  std::vector<std::string> lines;
  if (counts.failedFiles == 0) {
    lines.push_back("국토부 파일을 생성 완료 하였습니다.");
  } else {
    lines.push_back("국토부 파일을 생성하였습니다. 읽지 못한 파일 " + std::to_string(counts.failedFiles) + "개");
  }
  // Trips the KS output folder held already: on the first line, so that the
  // caption keeps its height.
  if (counts.alreadyConverted > 0) lines.front() += " 이미 변환된 운행 " + std::to_string(counts.alreadyConverted) + "건";
  lines.push_back("폴더를 확인하여 주십시오.");
  return lines;
}

std::string savedText(const std::string& file) { return "저장했습니다: " + file; }

}  // namespace vorn::texts

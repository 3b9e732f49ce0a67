/*
 * Pins the exact Korean wording shown to the user for failed files and folders, other exceptions,
 * a batch without input and the end of a batch. Whole strings are compared, so a changed space,
 * line break or word fails here. The system's own reason is fetched at run time through errorText,
 * because its wording depends on the platform.
 */
#include "texts/user_texts.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "base/error_text.h"
#include "base/utf8_path.h"

namespace vorn::texts {
namespace {

// The system's reason as the user reads it (in UTF-8 on every platform).
std::string reason(std::errc e) { return errorText(std::make_error_code(e)); }

TEST(UserTexts, ErrorsSayInKoreanWhatFailedOnWhichPathAndTheSystemsReason) {
  struct Case {
    IoError::Kind kind;
    const char* path;
    std::errc reason;
    const char* expected;
  };
  // CreateOutput appears twice because one kind has two texts: a path ending in a separator is
  // reported as a folder, any other path as a file.
  const Case cases[] = {
      {IoError::Kind::OpenInput, "/data/in/b.dtg", std::errc::permission_denied, "파일을 열 수 없습니다."},
      {IoError::Kind::ReadInput, "/data/in/b.dtg", std::errc::io_error, "파일을 읽을 수 없습니다."},
      // The KS output folder's path ends in a separator.
      {IoError::Kind::CreateOutput, "/data/국토부파일/", std::errc::file_exists, "폴더를 만들 수 없습니다."},
      {IoError::Kind::CreateOutput, "/data/국토부파일/결과.LOG", std::errc::read_only_file_system,
       "파일을 만들 수 없습니다."},
      {IoError::Kind::WriteOutput, "/data/국토부파일/정상/a.txt", std::errc::no_space_on_device,
       "파일에 쓸 수 없습니다."},
  };
  for (const Case& c : cases) {
    // The text "cannot" given to the error must not reach the user: the exact comparisons below
    // leave no room for it.
    const IoError error(c.kind, utf8Path(c.path), "cannot", std::make_error_code(c.reason));
    EXPECT_EQ(errorMessage(error), std::string(c.expected) + "\n경로: " + c.path + "\n원인: " + reason(c.reason))
        << c.path;
    // The on-screen log's line says the same on one line.
    EXPECT_EQ(errorLine(error), std::string(c.expected) + " 경로: " + c.path + " 원인: " + reason(c.reason));
  }
}

TEST(UserTexts, FolderSearchAndOtherErrors) {
  EXPECT_EQ(folderSearchMessage("/data/in/locked", std::make_error_code(std::errc::permission_denied)),
            "폴더를 검색할 수 없습니다.\n경로: /data/in/locked\n원인: " + reason(std::errc::permission_denied));
  // An exception that is no IoError has no path to show, so only its what() text follows as the
  // reason.
  EXPECT_EQ(errorMessage(std::runtime_error("iconv cannot convert CP949 to UTF-8")),
            "변환 중 오류가 발생했습니다.\n원인: iconv cannot convert CP949 to UTF-8");
  EXPECT_EQ(errorMessage(std::runtime_error("")), "변환 중 오류가 발생했습니다.");
}

TEST(UserTexts, ABatchThatFoundNothingNamesWhereItLooked) {
  EXPECT_EQ(noDtgFilesText({utf8Path("/data/빈 폴더")}), "변환할 DTG 파일이 없습니다: /data/빈 폴더");
  // Several inputs are joined with a comma and a space in the order given, files and folders
  // alike.
  EXPECT_EQ(noDtgFilesText({"/a/x.txt", "/b"}), "변환할 DTG 파일이 없습니다: /a/x.txt, /b");
}

TEST(UserTexts, TheCompletionCaptionCountsFailedFilesAndTripsAlreadyConverted) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(completionLines({}), (Lines{"국토부 파일을 생성 완료 하였습니다.", "폴더를 확인하여 주십시오."}));
  // With failed files the first line also drops the word "완료", so the batch is not called
  // complete. Trips already converted, below, keep that word and only add their count.
  EXPECT_EQ(completionLines({.failedFiles = 2}),
            (Lines{"국토부 파일을 생성하였습니다. 읽지 못한 파일 2개", "폴더를 확인하여 주십시오."}));
  EXPECT_EQ(completionLines({.alreadyConverted = 4}),
            (Lines{"국토부 파일을 생성 완료 하였습니다. 이미 변환된 운행 4건", "폴더를 확인하여 주십시오."}));
}

}  // namespace
}  // namespace vorn::texts

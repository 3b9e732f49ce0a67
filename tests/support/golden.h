#pragma once
// Comparisons with committed expected files ("golden files") under
// tests/golden: the KS files, "결과.LOG", the CSV export and the Log Save
// file that users keep, compared byte for byte as whole files.
//
//   EXPECT_TRUE(matchesGoldenFile(goldenPath("grids/fixture-trip.csv"), bytes));
//   EXPECT_TRUE(matchesGoldenFolder(goldenPath("samples/국토부파일"), ksOutputFolder));
//
// When a change of output is intended, run the tests once with
// VORN_UPDATE_GOLDEN=1 in the environment: every comparison then writes what
// was produced into its expected file (a folder comparison also removes
// expected files that were not produced) and passes; review the difference
// with git diff and commit it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace vorn {

// An expected file or folder below tests/golden, by its relative UTF-8 path.
std::filesystem::path goldenPath(std::string_view relativeUtf8);

// True when VORN_UPDATE_GOLDEN is set to 1: comparisons rewrite their expected files.
bool updatingGoldenFiles();

// `produced` against the whole expected file: success when they are equal
// byte for byte; otherwise the sizes, the first differing offset (with line
// and column) and the bytes around it on both sides.
::testing::AssertionResult matchesGoldenFile(const std::filesystem::path& golden, std::string_view produced);

// Every regular file below `produced` against the file of the same relative
// path below `golden`, and the same set of files on both sides.
::testing::AssertionResult matchesGoldenFolder(const std::filesystem::path& golden,
                                               const std::filesystem::path& produced);

// Where two byte strings first differ, shown for a failure message; empty when equal.
std::string firstDifference(std::string_view expected, std::string_view produced);

}  // namespace vorn

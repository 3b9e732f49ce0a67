#pragma once
// Small file helpers shared by the tests: whole-file bytes, a folder tree
// with its contents, an empty file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/temp_file.h"
#include "base/utf8_path.h"
#include "ledger/trip_ledger.h"
#include "run/output_folder_lock.h"

namespace vorn {

inline std::string readBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every regular file below `root` with its bytes, keyed by relative UTF-8
// path; an unreadable or missing root gives what could be listed. The empty
// lock file and the trip ledger that every batch leaves in its KS output
// folder are left out.
inline std::map<std::string, std::string> tree(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != decltype(it){}; it.increment(ec))
    if (it->is_regular_file() && it->path().filename() != utf8Path(kOutputFolderLockName) &&
        it->path().filename() != utf8Path(ledger::kLedgerFileName))
      files[genericPathUtf8(it->path().lexically_relative(root))] = readBytes(it->path());
  return files;
}

// The names in `folder` that have the temporary files' name pattern.
inline std::vector<std::string> tempFilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (isTempFileName(pathUtf8(it->path().filename()))) names.push_back(pathUtf8(it->path().filename()));
  return names;
}

// An empty file, with its folders.
inline void touch(const std::filesystem::path& p) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  ASSERT_TRUE(f) << p;
}

}  // namespace vorn

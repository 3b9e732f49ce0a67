#pragma once
// Checks over a KS output tree after a failure: every KS file under a valid
// name is whole, and nothing half-written is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "dtg/utf8_path.h"

namespace vorn {

inline std::string fileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every regular file below `root` with its bytes, keyed by relative UTF-8 path.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != decltype(it){}; it.increment(ec))
    if (it->is_regular_file()) files[pathUtf8(it->path().lexically_relative(root))] = fileBytes(it->path());
  return files;
}

// A KS file is its 79-byte header, whole 68-character records and one CR LF.
inline void expectWholeKsFiles(const std::filesystem::path& ksOutputFolder) {
  for (const auto& [name, bytes] : snapshot(ksOutputFolder)) {
    if (name == "결과.LOG") continue;
    EXPECT_TRUE(name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) << "stray file " << name;
    ASSERT_GE(bytes.size(), 81u) << name;
    EXPECT_EQ((bytes.size() - 81) % 68, 0u) << name << " has " << bytes.size() << " bytes";
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << name;
    EXPECT_EQ(bytes.substr(0, 20), "###########QMX-720VR") << name;
  }
}

}  // namespace vorn

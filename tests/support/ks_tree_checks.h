#pragma once
// Checks over a KS output tree after a failure: every KS file under a valid
// name is whole, and nothing half-written is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/files.h"

namespace vorn {

// A KS file is its 79-byte header, whole 68-character records and one CR LF.
inline void expectWholeKsFiles(const std::filesystem::path& ksOutputFolder) {
  for (const auto& [name, bytes] : tree(ksOutputFolder)) {
    if (name == "결과.LOG") continue;
    EXPECT_TRUE(name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) << "stray file " << name;
    ASSERT_GE(bytes.size(), 81u) << name;
    EXPECT_EQ((bytes.size() - 81) % 68, 0u) << name << " has " << bytes.size() << " bytes";
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << name;
    EXPECT_EQ(bytes.substr(0, 20), "###########QMX-720VR") << name;
  }
}

}  // namespace vorn

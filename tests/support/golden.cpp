#include "support/golden.h"

#include "ledger/trip_ledger.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// Bytes before and after the first difference that a failure shows.
constexpr std::size_t kContext = 16;

// Writes an expected file when its bytes change, and says so on stderr.
bool writeWhole(const fs::path& file, std::string_view bytes) {
  std::error_code ec;
  if (fs::is_regular_file(file, ec) && readBytes(file) == bytes) return true;
  fs::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) return false;
  std::fprintf(stderr, "expected file rewritten: %s\n", pathUtf8(file).c_str());
  return true;
}

// `bytes[from, to)` as hex, with the printable ASCII beside it.
std::string dump(std::string_view bytes, std::size_t from, std::size_t to) {
  to = std::min(to, bytes.size());
  if (from >= to) return "(nothing)";
  std::string hex, text;
  char cell[4];
  for (std::size_t i = from; i < to; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    std::snprintf(cell, sizeof cell, "%02X ", b);
    hex += cell;
    text += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
  }
  return hex + " |" + text + "|";
}

std::map<std::string, fs::path> filesBelow(const fs::path& root) {
  std::map<std::string, fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    // The trip ledger holds the run's times and paths: its own tests check it.
    if (it->is_regular_file() && it->path().filename() != utf8Path(ledger::kLedgerFileName))
      files[genericPathUtf8(it->path().lexically_relative(root))] = it->path();
  return files;
}

const char* const kHowToUpdate = "(if the change is intended, run the test with VORN_UPDATE_GOLDEN=1 and review git diff)";

}  // namespace

fs::path goldenPath(std::string_view relativeUtf8) {
  return utf8Path(VORN_GOLDEN_DIR) / utf8Path(relativeUtf8);
}

bool updatingGoldenFiles() {
  const char* v = std::getenv("VORN_UPDATE_GOLDEN");
  return v && std::string_view(v) == "1";
}

std::string firstDifference(std::string_view expected, std::string_view produced) {
  const auto [e, p] = std::mismatch(expected.begin(), expected.end(), produced.begin(), produced.end());
  if (e == expected.end() && p == produced.end()) return {};
  const auto offset = static_cast<std::size_t>(e - expected.begin());
  const std::string_view before = expected.substr(0, offset);
  const auto line = std::count(before.begin(), before.end(), '\n') + 1;
  const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  const std::size_t from = offset > kContext ? offset - kContext : 0;
  std::ostringstream out;
  out << "expected " << expected.size() << " bytes, produced " << produced.size() << " bytes; first difference at offset "
      << offset << " (line " << line << ", column " << offset - lineStart + 1 << ")";
  if (offset == std::min(expected.size(), produced.size()))
    out << (produced.size() < expected.size() ? ": the produced bytes end there" : ": the expected bytes end there");
  out << "\n  expected from offset " << from << ": " << dump(expected, from, offset + kContext)
      << "\n  produced from offset " << from << ": " << dump(produced, from, offset + kContext);
  return out.str();
}

::testing::AssertionResult matchesGoldenFile(const fs::path& golden, std::string_view produced) {
  if (updatingGoldenFiles()) {
    if (!writeWhole(golden, produced)) return ::testing::AssertionFailure() << "cannot write " << pathUtf8(golden);
    return ::testing::AssertionSuccess();
  }
  std::error_code ec;
  if (!fs::is_regular_file(golden, ec))
    return ::testing::AssertionFailure() << "no expected file " << pathUtf8(golden) << " " << kHowToUpdate;
  const std::string expected = readBytes(golden);
  const std::string difference = firstDifference(expected, produced);
  if (difference.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << pathUtf8(golden) << " differs: " << difference << "\n" << kHowToUpdate;
}

::testing::AssertionResult matchesGoldenFolder(const fs::path& golden, const fs::path& produced) {
  const auto producedFiles = filesBelow(produced);
  auto expectedFiles = filesBelow(golden);
  if (updatingGoldenFiles()) {
    for (const auto& [name, path] : expectedFiles) {
      if (producedFiles.count(name)) continue;
      fs::remove(path);
      std::fprintf(stderr, "expected file removed: %s\n", pathUtf8(path).c_str());
    }
    for (const auto& [name, path] : producedFiles)
      if (!writeWhole(golden / utf8Path(name), readBytes(path)))
        return ::testing::AssertionFailure() << "cannot write " << pathUtf8(golden / utf8Path(name));
    return ::testing::AssertionSuccess();
  }
  std::ostringstream failures;
  for (const auto& [name, path] : expectedFiles)
    if (!producedFiles.count(name)) failures << "\nnot produced: " << name;
  for (const auto& [name, path] : producedFiles) {
    if (!expectedFiles.count(name)) {
      failures << "\nproduced but not expected: " << name;
      continue;
    }
    const std::string difference = firstDifference(readBytes(expectedFiles[name]), readBytes(path));
    if (!difference.empty()) failures << "\n" << name << " differs: " << difference;
  }
  if (failures.str().empty()) {
    if (expectedFiles.empty())
      return ::testing::AssertionFailure() << "no expected files in " << pathUtf8(golden) << " " << kHowToUpdate;
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << pathUtf8(golden) << " and " << pathUtf8(produced) << ":" << failures.str()
                                       << "\n" << kHowToUpdate;
}

}  // namespace vorn

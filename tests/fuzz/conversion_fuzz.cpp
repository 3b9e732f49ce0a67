// Feeds arbitrary bytes through the reader and the trip converter into a
// temporary KS output folder and checks what must hold for every input:
// no crash, no exception out of the conversion, every KS file inside the KS
// output folder and passing the KS checker (layout, records, name, result
// folder), and every trip accounted for by a KS file or a result-log line.
// The same input converted in pieces of two trips and three samples (long
// trips in parts) gives the same KS files and result log, byte for byte.
// Then makes every cell text of the inspection grids for every trip (the
// cell texts are plain C++, built in without a window), and decodes the
// whole input as CP949, all into well-formed UTF-8.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

#include "base/activity_log.h"
#include "base/clock.h"
#include "base/cp949.h"
#include "base/utf8_path.h"
#include "dtg/dtg_reader.h"
#include "dtg/header_text.h"
#include "dtg/conversion_events.h"
#include "grids/cell_text.h"
#include "ks/ks_check.h"
#include "ks/ks_header.h"
#include "ks/trip_converter.h"
#include "support/utf8_check.h"

namespace fs = std::filesystem;

namespace {

using vorn::test::isWellFormedUtf8;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
  std::abort();
}

const fs::path& workFolder() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("vorn-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

bool endsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Checks one KS file with the KS checker: its layout, its records, its name
// and its result folder, as this converter writes them.
void checkKsFile(const fs::path& file) {
  const vorn::ks::KsCheck check = vorn::ks::checkKsFileAt(file);
  if (check.passed()) return;
  std::string problems;
  for (const vorn::ks::KsProblem& p : check.problems)
    problems += "\n  " + std::to_string(p.line) + ":" + std::to_string(p.firstColumn) + ": " +
                std::string(vorn::ks::problemClassName(p.problemClass)) + ": " + vorn::ks::problemMessage(p);
  fail("KS file with problems: " + file.string() + problems);
}

// CP949 bytes decode to well-formed UTF-8 of at most three bytes per
// two-byte code and one per other byte; and back to no more bytes than they were.
void checkCp949Decoding(std::string_view cp949, const char* what) {
  const std::string utf8 = vorn::cp949::toUtf8(cp949);
  if (!isWellFormedUtf8(utf8)) fail(std::string("CP949 decoding gave broken UTF-8: ") + what);
  if (utf8.size() > cp949.size() * 3 / 2 + 1) fail(std::string("CP949 decoding grew too much: ") + what);
  if (vorn::cp949::fromUtf8(utf8).size() > cp949.size()) fail(std::string("CP949 round trip grew: ") + what);
}

void checkShown(const std::string& text, const char* what) {
  if (!isWellFormedUtf8(text)) fail(std::string("broken UTF-8 in ") + what);
}

// Every text the grids make of recorded bytes, cell by cell, as the window
// would show them.
void decodeRecordedTexts(const vorn::TripList& trips) {
  using namespace vorn::grids;
  for (const vorn::Trip& trip : trips) {
    for (const vorn::HeaderTextField field : vorn::hdrtext::kAll) {
      const auto bytes = trip.headerBytes(field.offset, field.size);
      checkCp949Decoding(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), "header text");
    }
    checkShown(tripEndText(trip), "the trip grid");
    for (int c = 0; c < hdrcol::Count; ++c) checkShown(headerCellText(trip, c), "the header grid");
    for (int c = 0; c < trlcol::Count; ++c) checkShown(trailerCellText(trip, c), "the trailer grid");
    int k = 0;
    for (const vorn::Sample& sample : trip.samples) {
      for (int c = 0; c < smpcol::Count; ++c) checkShown(sampleCellText(sample, k, c), "the sample grid");
      ++k;
    }
  }
}

// Every file below `folder` with its bytes.
std::map<std::string, std::string> filesBelow(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), folder).generic_string()] =
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  return files;
}

// One conversion of the input, as a batch of one file does it: whole, or
// while it is read, in pieces of the bounds of `pieces`.
struct Conversion {
  vorn::ManualClock clock{{2026, 12, 15, 10, 0, 0, 0}};
  vorn::ResultLog resultLog{clock};
  vorn::ScreenLog screenLog{clock};
  vorn::ConversionEvents window;
  vorn::TripList trips;
  vorn::TripConverter converter{{resultLog, screenLog}, window, clock,
                                vorn::ConverterOptions{.uniqueNamesAcrossCalls = true, .clearResultLogAfterSave = false}};

  void run(const fs::path& input, const fs::path& ksOutput, std::optional<vorn::ConversionPieces> pieces = {}) {
    fs::create_directories(ksOutput);
    if (pieces)
      pieces->convertPiece = [this](vorn::TripList& t, const fs::path& out) { return converter.convertPiece(t, out); };
    vorn::readDtgFile(input, ksOutput, trips, window, screenLog,
                      [this](vorn::TripList& t, const fs::path& out) { converter.convert(t, out); },
                      pieces.value_or(vorn::ConversionPieces{}));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path root = workFolder();
  fs::remove_all(root / "in");
  fs::remove_all(root / "out");
  fs::create_directories(root / "in");
  fs::create_directories(root / "out");
  const fs::path input = root / "in" / "input.dtg";
  {
    std::ofstream f(input, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const fs::path ksOutput = root / "out" / vorn::utf8Path("국토부파일");
  Conversion whole;
  const vorn::ResultLog& resultLog = whole.resultLog;
  const vorn::TripList& trips = whole.trips;
  try {
    whole.run(input, ksOutput);
  } catch (const std::exception& e) {
    fail(std::string("exception out of the conversion: ") + e.what());
  } catch (...) {
    fail("unknown exception out of the conversion");
  }

  // Every file lies inside the KS output folder.
  for (const auto& entry : fs::directory_iterator(root / "out"))
    if (entry.path() != ksOutput) fail("entry outside the KS output folder: " + entry.path().string());

  std::size_t ksFiles = 0;
  for (const auto& entry : fs::recursive_directory_iterator(ksOutput)) {
    if (!entry.is_regular_file()) continue;
    if (entry.path().parent_path() == ksOutput) {
      if (entry.path().filename() != vorn::utf8Path("결과.LOG")) fail("stray file: " + entry.path().string());
      continue;
    }
    checkKsFile(entry.path());
    ++ksFiles;
  }

  std::size_t skipLines = 0;
  const std::string carTypeError =
      std::string(" ").append(vorn::ks::resultLogText(vorn::ks::KsHeaderError::CarType));
  const std::string registrationError =
      std::string(" ").append(vorn::ks::resultLogText(vorn::ks::KsHeaderError::RegistrationNumber));
  for (const auto& line : resultLog.lines())
    if (endsWith(line, " 시작시간 이상") || endsWith(line, carTypeError) || endsWith(line, registrationError))
      ++skipLines;
  if (ksFiles + skipLines != trips.size())
    fail(std::to_string(trips.size()) + " trips but " + std::to_string(ksFiles) + " KS files and " +
         std::to_string(skipLines) + " skip lines");

  const fs::path inPieces = root / "pieces" / vorn::utf8Path("국토부파일");
  fs::remove_all(root / "pieces");
  try {
    vorn::ConversionPieces small;
    small.trips = 2;
    small.sampleBytes = 3 * vorn::kSampleSize;
    Conversion().run(input, inPieces, small);
  } catch (const std::exception& e) {
    fail(std::string("exception out of the conversion in pieces: ") + e.what());
  }
  if (filesBelow(inPieces) != filesBelow(ksOutput)) fail("other KS files or result log when converted in pieces");

  decodeRecordedTexts(trips);
  // The whole input, as CP949 and as the UTF-8 that the logs encode.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkCp949Decoding(bytes, "the whole input");
  if (vorn::cp949::fromUtf8(bytes).size() > size) fail("CP949 encoding of the input grew");
  return 0;
}

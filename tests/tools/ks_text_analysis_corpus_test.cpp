// The analysis of a KS file from its own seconds gives what the batch's
// analysis of the trips in hand gives: the same seconds, distance, speeds
// and events (each with its time and position), for the bundled samples and
// a generated corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "analysis/analysing_events.h"
#include "analysis/ks_text_analysis.h"
#include "base/utf8_path.h"
#include "run/batch.h"
#include "support/recording_events.h"
#include "support/temp_dir.h"
#include "tools/dtg_generator.h"

namespace vorn::analysis {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Converts `files` with the batch's analysis, then analyses every KS file
// written from its text; returns the number of events compared.
std::size_t expectBothPathsAgree(const std::vector<fs::path>& files, const fs::path& out) {
  const fs::path ks = ksOutputFolderInside(out);
  ManualClock clock;
  ResultLog resultLog(clock);
  ScreenLog screenLog(clock);
  RecordingEvents window;
  DrivingReport report;
  AnalysingEvents analysing(window, report, clock);
  TripList trips;
  BatchRunner(trips, ActivityLogs{resultLog, screenLog}, analysing, clock).run(files, ks);
  analysing.finish();
  EXPECT_FALSE(report.trips().empty());

  std::size_t events = 0;
  KsTextScratch room;
  for (const TripAnalysis& batch : report.trips()) {
    SCOPED_TRACE(batch.resultFolder + "/" + batch.ksFileName);
    std::string folder = batch.resultFolder;  // "Error\\이상_..." names two folders
    std::replace(folder.begin(), folder.end(), '\\', '/');
    const std::string text = readAll(ks / utf8Path(folder) / utf8Path(batch.ksFileName));
    EXPECT_FALSE(text.empty());
    const TripAnalysis fromKs =
        analyseKsText(text, batch.ksFileName, batch.resultFolder, report.options().thresholds, room).trip;
    EXPECT_EQ(fromKs.plate, batch.plate);
    EXPECT_EQ(fromKs.vehicleClass, batch.vehicleClass);
    EXPECT_EQ(fromKs.seconds, batch.seconds);
    EXPECT_EQ(fromKs.movingSeconds, batch.movingSeconds);
    EXPECT_EQ(fromKs.speedSum, batch.speedSum);
    EXPECT_EQ(fromKs.maxSpeed, batch.maxSpeed);
    EXPECT_DOUBLE_EQ(fromKs.distanceKm, batch.distanceKm);
    if (batch.seconds > 0) {
      EXPECT_EQ(fromKs.start, batch.start);
      EXPECT_EQ(fromKs.end, batch.end);
    }
    EXPECT_EQ(fromKs.events.size(), batch.events.size());
    if (fromKs.events.size() != batch.events.size()) continue;
    for (std::size_t i = 0; i < batch.events.size(); ++i) {
      const DrivingEvent &a = fromKs.events[i], &b = batch.events[i];
      EXPECT_EQ(a.behaviour, b.behaviour);
      EXPECT_EQ(a.firstPoint, b.firstPoint);
      EXPECT_EQ(a.start, b.start);
      EXPECT_EQ(a.durationSeconds, b.durationSeconds);
      EXPECT_EQ(a.speedBefore, b.speedBefore);
      EXPECT_EQ(a.speedAfter, b.speedAfter);
      EXPECT_EQ(a.headingChange, b.headingChange);
      EXPECT_EQ(a.latitude, b.latitude);
      EXPECT_EQ(a.longitude, b.longitude);
      EXPECT_EQ(a.braked, b.braked);
    }
    events += batch.events.size();
  }
  return events;
}

TEST(KsTextAnalysis, TheSamplesGiveTheBatchsEventsFromTheirKsFiles) {
  std::vector<fs::path> samples;
  for (const auto& e : fs::directory_iterator(VORN_SAMPLES_DIR))
    if (e.path().extension() == ".dtg") samples.push_back(e.path());
  std::sort(samples.begin(), samples.end());
  TempDir dir;
  EXPECT_GT(expectBothPathsAgree(samples, dir.path()), 0u);
}

TEST(KsTextAnalysis, AGeneratedCorpusGivesTheBatchsEventsFromItsKsFiles) {
  TempDir dir;
  const auto files = gen::generateCorpus(dir.path() / "in", 12'000'000, 24);
  EXPECT_GT(expectBothPathsAgree(files, dir.path() / "out"), 100u);
}

}  // namespace
}  // namespace vorn::analysis

#pragma once
// The driving report of a batch: every analysed KS file, and its rows per
// vehicle (plate) and per driver (driver code), per day and for the whole
// batch.
//
// What a front end uses:
//   - AnalysingEvents (analysing_events.h) in the batch's chain of events
//     fills a DrivingReport; finish() once the batch has run.
//   - rows() / total() / highestRates() for tables; ReportRow holds the
//     figures, per100km() the rate.
//   - trips(): per KS file a TripAnalysis (trip_analysis.h) with its events
//     (DrivingEvent: behaviour, start, duration, speeds, heading change,
//     position, brake) and where its seconds are read again for charts
//     (loadTripSeries in series_source.h gives them as SeriesPoint: time,
//     speed, RPM, brake, latitude, longitude, heading);
//     DrivingEvent::firstPoint indexes them.
//   - behaviourName(), vehicleClassName(), legendLines() (report_text.h)
//     for the texts; reportCsv() / reportHtml() / writeReport()
//     (report_files.h) for the files.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <deque>
#include <vector>

#include "analysis/behaviour.h"
#include "analysis/thresholds.h"
#include "analysis/trip_analysis.h"
#include "base/date_time.h"

namespace vorn::analysis {

// What a row adds up over its KS files.
struct ReportRow {
  std::string plate;       // vehicle rows: the plate
  std::string vehicleClassName;  // vehicle rows: "화물", "버스" or "택시·기타"
  std::string driverCode;  // driver rows: the driver code
  std::string driverName;  // driver rows: the name of the driver's first KS file
  std::optional<DateTime> day;  // midnight of the day; none for a row over the whole batch

  long long trips = 0;  // KS files
  long long seconds = 0;
  long long movingSeconds = 0;
  long long speedSum = 0;
  double distanceKm = 0;
  int maxSpeed = 0;
  std::map<std::string, long long> ksFilesPerFolder;  // result-folder name -> KS files
  BehaviourCounts counts{};

  long long totalEvents() const;
  double meanMovingSpeed() const { return movingSeconds ? static_cast<double>(speedSum) / movingSeconds : 0; }
  // Events per 100 km; none when the row has no distance.
  std::optional<double> per100km() const;
  void add(const TripAnalysis& trip);
};

enum class Grouping { Vehicle, Driver };

class DrivingReport {
 public:
  explicit DrivingReport(AnalysisOptions options = {}) : options_(std::move(options)) {}

  const AnalysisOptions& options() const { return options_; }
  // A batch's report keeps every KS file's analysis: its events without the
  // room their vector grew by.
  void add(TripAnalysis trip) {
    trip.events.shrink_to_fit();
    trips_.push_back(std::move(trip));
  }
  // Every analysed KS file in the order it was written.
  const std::deque<TripAnalysis>& trips() const { return trips_; }

  // One row per vehicle or driver, in plate or driver-code order; with
  // `perDay`, one per vehicle or driver and day, days in order.
  std::vector<ReportRow> rows(Grouping grouping, bool perDay) const;
  // The whole batch in one row.
  ReportRow total() const;
  // The drivers with the highest events per 100 km over the batch, of those
  // who drove options().rankingMinKm or more, highest first, at most `count`.
  std::vector<ReportRow> highestRates(std::size_t count) const;
  // The drivers who drove less than options().rankingMinKm, in driver-code
  // order: listed, not ranked.
  std::vector<ReportRow> unrankedDrivers() const;
  // Driver code -> place in that ranking (1 for the highest rate), for the
  // drivers who are ranked.
  std::map<std::string, int> driverRanks() const;

 private:
  AnalysisOptions options_;
  std::deque<TripAnalysis> trips_;
};

// The result folders in the order the report shows them, with the reason
// text of each fault ("" for "정상").
struct FolderColumn {
  std::string folder;  // "정상", "Error\이상_10분미만", ...
  std::string reason;  // "10분 미만", "속도없음", "일운행거리 0", ...
};
const std::vector<FolderColumn>& folderColumns();

}  // namespace vorn::analysis

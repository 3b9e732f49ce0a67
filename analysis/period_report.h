#pragma once
// The report of a fleet over any period, from the KS files a folder's
// ledger holds with their analyses: the figures per vehicle and driver,
// the drivers to take to each month's safety training, the recordings
// that are missing between trips, and the recorders that keep failing.
// A trip counts in the period, month and day of its start, as its KS
// file's name does.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysis/behaviour.h"
#include "analysis/ks_text_analysis.h"
#include "base/date_time.h"

namespace vorn::analysis {

// A KS file of the period with its analysis, as the ledger keeps it.
struct PeriodTrip {
  std::int64_t ksFileId = 0;  // the ledger's, for its events
  std::string ksFileName;
  std::string resultFolder;  // "정상" or "Error\이상_..."
  std::string plate, driverCode, vehicleTypeCode;
  DateTime start;  // the trip's start (its KS file's name), else its first record's time
  long long seconds = 0, movingSeconds = 0, speedSum = 0;
  double distanceKm = 0;
  int maxSpeed = 0;
  BehaviourCounts counts{};
  StatusSeconds statusSeconds{};
  std::optional<std::int64_t> firstTotalKm, lastTotalKm;  // the records' total-distance field
  bool analysed = false;  // false: the ledger holds no analysis of it (its KS file is gone)
};

// The settings of the report's answers.
struct PeriodSettings {
  double minimumTrainingKm = 100;  // a driver's month with less distance is not ranked
  // Between two trips of a vehicle the total distance may move on by this
  // much without a recording being missed: the records' total distance adds
  // up speeds while the recorder counts odometer pulses.
  double gapAllowanceKm = 2;
  double gapAllowanceShare = 0.05;  // of the trip before
  int faultDaysForCheck = 3;        // faults on this many of the last
  int recentDrivingDays = 7;        // driving days: "점검 필요"
};

// The figures of a set of trips.
struct PeriodFigures {
  long long trips = 0, seconds = 0, movingSeconds = 0, speedSum = 0;
  double distanceKm = 0;
  int maxSpeed = 0;
  BehaviourCounts counts{};
  long long totalEvents() const;
  std::optional<double> per100km() const;
  double meanMovingSpeed() const { return movingSeconds ? static_cast<double>(speedSum) / movingSeconds : 0; }
  void add(const PeriodTrip& t);
};

struct PeriodRow {
  std::string key;  // plate or driver code
  PeriodFigures figures;
};

// A driver's place in a month's ranking.
struct TrainingRank {
  int year = 0, month = 0;
  int rank = 0;  // 1 for the highest rate; equal rates share a rank
  std::string driverCode;
  PeriodFigures figures;
  std::optional<Behaviour> leading;       // the behaviour counted most (the earlier listed on a tie)
  std::optional<int> previousMonthRank;   // none: not ranked in the month before
};

enum class GapKind {
  Missing,           // the vehicle drove without recording between the trips
  RecorderReplaced,  // the total distance started over: another recorder
};

struct RecordingGap {
  GapKind kind = GapKind::Missing;
  std::string plate;
  std::string beforeKsFile, afterKsFile;
  std::int64_t endKm = 0, startKm = 0;  // the total distance at the end of one and the start of the next
  double km = 0;                         // driven without recording (Missing)
};

struct DayWithoutTrip {
  std::string plate;
  DateTime day;  // midnight
};

struct FaultFile {
  std::string ksFileName, folder, reason;
};

// A vehicle's day with a status code other than "00", or a KS file in a
// fault folder. A trip shorter than ten minutes is no fault of the
// recorder: its KS file is listed, but alone it makes no day a fault day.
struct FaultDay {
  std::string plate;
  DateTime day;
  StatusSeconds statusSeconds{};
  std::vector<FaultFile> faultFiles;
  bool recorderFault = false;  // counts towards "점검 필요"
};

struct VehicleToCheck {
  std::string plate;
  int faultDays = 0;    // of its last driving days
  int drivingDays = 0;  // looked at (at most recentDrivingDays)
};

struct PeriodReport {
  std::optional<DateTime> from, to;  // the period asked for: from's day to to's day, both whole
  PeriodSettings settings;
  PeriodFigures total;
  std::vector<PeriodRow> vehicles, drivers;
  std::vector<TrainingRank> training;  // month by month, rank by rank
  std::vector<RecordingGap> gaps;      // vehicle by vehicle, in time order
  std::vector<DayWithoutTrip> daysWithoutTrip;
  std::vector<FaultDay> faultDays;     // vehicle by vehicle, day by day
  std::vector<VehicleToCheck> toCheck;
  long long notAnalysed = 0;           // trips whose analysis the ledger does not hold
};

// Builds the report of `trips` (in any order).
PeriodReport buildPeriodReport(std::vector<PeriodTrip> trips, const PeriodSettings& settings,
                               std::optional<DateTime> from = {}, std::optional<DateTime> to = {});

}  // namespace vorn::analysis

#pragma once
// One analysed KS file: who drove what, when, how far, and its events.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/event_detection.h"
#include "analysis/thresholds.h"
#include "analysis/series_source.h"
#include "analysis/vehicle_class.h"
#include "base/date_time.h"
#include "dtg/records.h"

namespace vorn::analysis {

struct TripAnalysis {
  std::string ksFileName;    // UTF-8, as written
  std::string resultFolder;  // "정상" or "Error\이상_..." (ks::resultFolderName)
  std::string plate;         // registration number, UTF-8 ("서울12가3456")
  std::string vehicleTypeCode;  // "11".."41"
  VehicleClass vehicleClass = VehicleClass::TaxiOther;
  std::string driverCode;    // Drv_Code as in the KS header (bad characters repaired)
  std::string driverName;    // Drv_Name, UTF-8, up to its first NUL, blanks trimmed
  DateTime day;              // midnight of the KS file's date (its first second's, else the trip start's)
  DateTime start, end;       // first and last second of the KS file (the trip start when it has none)
  long long seconds = 0;     // seconds recorded in the KS file
  long long movingSeconds = 0;  // of those, at a speed above 0
  long long speedSum = 0;       // km/h summed over the seconds
  double distanceKm = 0;     // speed / 3600 summed over the seconds, as the KS distances grow
  int maxSpeed = 0;
  std::vector<DrivingEvent> events;
  // Where its seconds are read again for charts (loadTripSeries): they are
  // not kept, so that the report stays small however long the batch.
  SeriesSource source;

  double meanMovingSpeed() const { return movingSeconds ? static_cast<double>(speedSum) / movingSeconds : 0; }
};

struct AnalysisOptions {
  ThresholdTable thresholds = defaultThresholds();
  // Drivers are ranked by their rate only from this distance on: a rate
  // over a few kilometres says little. The others are listed unranked.
  double rankingMinKm = 100;
};

// What analyseTrip works in, kept from trip to trip.
struct AnalysisScratch {
  DetectionSeconds seconds;
  std::vector<const Sample*> samples;  // the sample of each second
};

// Analyses a trip the conversion has just written as `ksFileName` into
// `resultFolder`: its header as the conversion left it (identification
// repaired), its samples cut as its KS records were. `currentYear` places
// two-digit years as the conversion did. `scratch` is reused from trip to trip.
TripAnalysis analyseTrip(const Trip& trip, int currentYear, const std::string& ksFileName,
                         std::string_view resultFolder, const AnalysisOptions& options,
                         AnalysisScratch& scratch);

}  // namespace vorn::analysis

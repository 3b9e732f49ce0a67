#pragma once
// Turns the trip list of one DTG file into KS files, classifies each trip,
// and logs the findings. One object lives for a whole batch so that the
// batch-wide state (KS file names already written) carries from file to file.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "base/activity_log.h"
#include "base/clock.h"
#include "dtg/records.h"
#include "dtg/conversion_events.h"
#include "ks/ks_filing.h"
#include "ks/trip_records.h"

namespace vorn {

// What a batch did, for summaries.
struct ConversionTotals {
  std::int64_t files = 0;          // DTG files whose trips were converted
  std::int64_t tripsFound = 0;     // trips in the trip lists
  std::int64_t samples = 0;        // samples in those trips
  std::int64_t ksFiles = 0;        // KS files written
  std::map<std::string, std::int64_t> ksFilesPerFolder;  // result-folder name (UTF-8) -> count
  std::int64_t skippedStartTime = 0;   // start time did not parse
  std::int64_t skippedCarType = 0;     // "Car Type error"
  std::int64_t skippedRegistration = 0;  // "Car Regist No error"
  // Trips the KS output folder held before (ks_filing.h): the same trip
  // again (no KS file written), the same trip recorded further (its file
  // written over), a trip whose file was moved away written again, and a
  // trip of the same start as a filed one with other records.
  std::int64_t alreadyConverted = 0;
  std::int64_t replacedByLonger = 0;
  std::int64_t writtenAgain = 0;
  std::int64_t besideSameStart = 0;
};

struct ConverterOptions {
  // Raise a day-sequence number whose KS file name was already written
  // earlier by this converter (in any result folder), so that no file of a
  // batch replaces another.
  bool uniqueNamesAcrossCalls = false;
  // Where the KS files go, when the KS output folder remembers what earlier
  // runs filed there (the trip ledger); it keeps names apart by itself.
  // Not owned; outlives the converter's calls.
  ks::KsFiling* filing = nullptr;
  // Clear the result log after saving it at the end of every call. A batch
  // turns this off and clears the log itself after its last file.
  bool clearResultLogAfterSave = true;
  // Format the records of a file with many samples on a second thread,
  // ahead of the trip in hand; the output is the same either way.
  bool formatOnSecondThread = true;
};

class TripConverter {
 public:
  TripConverter(ActivityLogs logs, ConversionEvents& events, const Clock& clock, ConverterOptions options = {});
  ~TripConverter();

  // The conversion step of the reader. Throws IoError when a result folder,
  // a KS file or the result log cannot be written.
  void convert(TripList& trips, const std::filesystem::path& ksOutputFolder);
  // The same with the trips' records formatted beforehand (formatTrips);
  // they are used where formatted for the current year, and given back
  // trip by trip as they are written. The output is the same either way.
  void convert(TripList& trips, const std::filesystem::path& ksOutputFolder, ks::FormattedFile* formatted);
  // A piece of a file's trip list, converted while the file is read on: the
  // day-sequence numbers, the logs and the totals run on into the next piece
  // or the convert() call that ends the file, as if all were one list; the
  // file's end (completion, result-log save) is left to that call. Each
  // piece is told as a conversion of its own (conversionStarted, its trips,
  // conversionEnded, a Conversion step). Returns false when a stop was asked for.
  bool convertPiece(TripList& trips, const std::filesystem::path& ksOutputFolder);

  const ConversionTotals& totals() const { return totals_; }

 private:
  struct BatchState;
  struct FileState;
  // Converts trips of the file in hand; `fileEnds` for the last of its pieces.
  bool convertTrips(TripList& trips, const std::filesystem::path& ksOutputFolder, ks::FormattedFile* formatted,
                    bool fileEnds);
  ks::KsFiling& filing();
  // Files one trip whose KS text is ready: as the filing decides, writes it or
  // tells it was filed before, with its log lines and events.
  void fileTrip(const ks::TripToFile& toFile, int index, ks::TripCut cut, const std::filesystem::path& ksOutputFolder);
  ActivityLogs logs_;
  ConversionEvents& events_;
  const Clock& clock_;
  ConverterOptions options_;
  ConversionTotals totals_;
  std::unique_ptr<BatchState> batch_;
  std::unique_ptr<FileState> file_;  // between the pieces of a file's trip list
};

}  // namespace vorn

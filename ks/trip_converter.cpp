#include "ks/trip_converter.h"

#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>

#include "dtg/record_time.h"
#include "ks/classification.h"
#include "ks/ks_file.h"
#include "ks/ks_header.h"
#include "ks/ks_record.h"
#include "ks/records_ahead.h"
#include "ks/trip_records.h"

namespace vorn {

namespace {

// The day-sequence numbers whose KS file names were written, for one stem
// (date, plate, driver). Each written number points on towards a number
// after it that may be free, and every search shortens the paths it took, so
// the next free number is found in a few steps however many numbers before
// it are written, and whatever the order in which they were.
class WrittenNumbers {
 public:
  // The smallest number from `from` on whose name was not written.
  std::uint32_t freeFrom(std::uint32_t from) {
    std::uint32_t free = from;
    for (auto it = next_.find(free); it != next_.end(); it = next_.find(free)) free = it->second;
    for (auto it = next_.find(from); from != free; it = next_.find(from)) {
      from = it->second;
      it->second = free;
    }
    return free;
  }
  void written(std::uint32_t number) { next_.try_emplace(number, number + 1); }

 private:
  std::unordered_map<std::uint32_t, std::uint32_t> next_;  // written number -> a later number, maybe free
};

}  // namespace

// What carries from one DTG file to the next: the numbers of the KS file
// names written so far, per stem ("yyyymmdd-plate" + driver tail), and the
// KS text buffer, so that its memory is taken once.
struct TripConverter::BatchState {
  std::unordered_map<std::string, WrittenNumbers> writtenNumbers;
  ks::KsText ksText;
};

// What runs on from one piece of a file's trip list to the next.
struct TripConverter::FileState {
  int currentYear = 0;  // the hundred years of two-digit years follow the clock, once per file
  ks::HeaderBuffer header = ks::prepareHeaderBuffer();
  std::int32_t dayCounter = 1;
  DateTime currentStart{};
  DateTime previousStart{};
};

namespace {

// Tells the end of a trip list's conversion on every way out of the call.
class ConversionEnd {
 public:
  ConversionEnd(ConversionEvents& events, int tripCount) : events_(events), tripCount_(tripCount) {}
  ~ConversionEnd() { tell(); }
  ConversionEnd(const ConversionEnd&) = delete;
  ConversionEnd& operator=(const ConversionEnd&) = delete;

  void tell() {
    if (told_) return;
    told_ = true;
    events_.conversionEnded(tripCount_);
  }

 private:
  ConversionEvents& events_;
  int tripCount_;
  bool told_ = false;
};

// Files with fewer samples are formatted trip by trip on the calling thread:
// a thread would cost more than it saves.
constexpr std::size_t kFormatAheadFrom = 16384;

void startFormattingAhead(std::optional<ks::RecordsAhead>& ahead, const TripList& trips, int currentYear) {
  std::size_t samples = 0;
  for (const Trip& t : trips) samples += t.samples.size();
  if (trips.size() < 2 || samples < kFormatAheadFrom) return;
  try {
    ahead.emplace(trips, currentYear);
  } catch (const std::system_error&) {
    // no second thread to be had: each trip is formatted in its turn
  }
}

}  // namespace

TripConverter::TripConverter(ActivityLogs logs, ConversionEvents& events, const Clock& clock, ConverterOptions options)
    : logs_(logs), events_(events), clock_(clock), options_(options), batch_(std::make_unique<BatchState>()) {}

TripConverter::~TripConverter() = default;

void TripConverter::convert(TripList& trips, const std::filesystem::path& ksOutputFolder) {
  convert(trips, ksOutputFolder, nullptr);
}

void TripConverter::convert(TripList& trips, const std::filesystem::path& ksOutputFolder,
                            ks::FormattedFile* formatted) {
  convertTrips(trips, ksOutputFolder, formatted, true);
}

bool TripConverter::convertPiece(TripList& trips, const std::filesystem::path& ksOutputFolder) {
  return convertTrips(trips, ksOutputFolder, nullptr, false);
}

bool TripConverter::convertTrips(TripList& trips, const std::filesystem::path& ksOutputFolder,
                                 ks::FormattedFile* formatted, bool fileEnds) {
  const bool fileStarts = !file_;
  if (fileStarts) {
    file_ = std::make_unique<FileState>();
    file_->currentYear = clock_.now().year;
  }
  // The file's state ends with its last piece, or with an error in any piece.
  struct FileEnd {
    std::unique_ptr<FileState>& file;
    bool runsOn = false;
    ~FileEnd() {
      if (!runsOn) file.reset();
    }
  } fileEnd{file_};
  FileState& state = *file_;
  const int currentYear = state.currentYear;
  if (formatted && (formatted->currentYear != currentYear || formatted->trips.size() != trips.size()))
    formatted = nullptr;  // formatted before a new year began: formatted again
  const int tripCount = static_cast<int>(trips.size());

  events_.conversionStarted(tripCount);
  if (fileStarts) logs_.screen.append("파일 정리 시작");
  ConversionEnd conversionEnd(events_, tripCount);

  ks::HeaderBuffer& header = state.header;
  std::int32_t& dayCounter = state.dayCounter;
  DateTime& currentStart = state.currentStart;
  DateTime& previousStart = state.previousStart;

  StepProgress progress(events_, BatchStep::Conversion, tripCount);

  if (fileStarts) ++totals_.files;
  totals_.tripsFound += tripCount;

  std::optional<ks::RecordsAhead> ahead;
  if (options_.formatOnSecondThread && !formatted) startFormattingAhead(ahead, trips, currentYear);
  for (int i = 0; i < tripCount; ++i) {
    // Asked before every trip, the first included: a stop that came while
    // the file was read converts none of its trips.
    if (events_.stopRequested()) break;
    Trip& trip = trips[static_cast<std::size_t>(i)];
    totals_.samples += static_cast<std::int64_t>(trip.samples.size());

    // Start time and the trip's number within its day.
    const std::optional<DateTime> start = parseRecordTime(trip.startTime(), currentYear);
    bool headerDerived = false;
    if (!start) {
      logs_.result.append(recordTimeText(trip.startTime()) + " 시작시간 이상");
      ++totals_.skippedStartTime;
      events_.tripSkipped(trip, i, TripSkipReason::StartTime);
    } else {
      currentStart = *start;
      dayCounter = sameDate(currentStart, previousStart) ? dayCounter + 1 : 1;
      trip.daySequence = dayCounter;

      const auto derived = ks::deriveKsHeader(trip, header, logs_.result);
      headerDerived = derived.ok();
      if (!derived) {
        logs_.result.append(recordTimeText(trip.startTime()) + " " + std::string(ks::resultLogText(derived.error())));
        switch (derived.error()) {
          case ks::KsHeaderError::CarType:
            ++totals_.skippedCarType;
            events_.tripSkipped(trip, i, TripSkipReason::CarType);
            break;
          case ks::KsHeaderError::RegistrationNumber:
            ++totals_.skippedRegistration;
            events_.tripSkipped(trip, i, TripSkipReason::RegistrationNumber);
            break;
        }
      }
    }

    if (headerDerived) {
      auto number = static_cast<std::uint32_t>(dayCounter);
      const ks::KsFileStem stem = ks::ksFileStem(currentStart, header);
      WrittenNumbers* written = nullptr;
      if (options_.uniqueNamesAcrossCalls) {
        written = &batch_->writtenNumbers[stem.front + stem.back];
        number = written->freeFrom(number);
        trip.daySequence = static_cast<std::int32_t>(number);
      }
      const std::string fileName = stem.withNumber(number);

      logs_.screen.append(fileName + " 파일 작성중");
      ks::KsText* ksText = &batch_->ksText;
      ks::TripRecords converted;
      ks::FormattedTrip* done = nullptr;
      if (ahead) done = &ahead->take(static_cast<std::size_t>(i));
      else if (formatted) done = &formatted->trips[static_cast<std::size_t>(i)];
      if (done) {
        ksText = &done->text;
        converted = done->records;
      } else {
        ksText->start(trip.samples.size());
        converted = ks::convertSamples(trip, currentYear, *ksText);
      }
      ksText->putHeader(header);
      if (converted.cut == ks::TripCut::TimeNotContinuous) logs_.result.append(fileName + " 시간이상");
      trip.converted = 1;

      const ks::ResultFolder folder = ks::classify(converted.figures);
      if (folder != ks::ResultFolder::Normal) logs_.result.append(fileName + std::string(ks::reasonText(folder)));

      ks::writeKsFile(ks::resultFolderPath(ksOutputFolder, folder), fileName, ksText->view());
      if (written) written->written(number);
      ++totals_.ksFiles;
      ++totals_.ksFilesPerFolder[std::string(ks::resultFolderName(folder))];
      logs_.screen.append(fileName + " 파일 생성 완료");
      events_.tripConverted(trip, i, fileName, ks::resultFolderName(folder));
    }

    if (ahead) ahead->handBack(static_cast<std::size_t>(i));
    if (formatted) formatted->trips[static_cast<std::size_t>(i)].text = ks::KsText();
    previousStart = currentStart;
    progress.set(i);
  }

  conversionEnd.tell();
  if (!fileEnds) {
    fileEnd.runsOn = true;
    return !events_.stopRequested();
  }
  events_.fileConverted();
  if (options_.clearResultLogAfterSave)
    logs_.result.save(ksOutputFolder);
  else
    logs_.result.write(ksOutputFolder);
  logs_.screen.append(" 전체 작업 완료");
  return !events_.stopRequested();
}

}  // namespace vorn

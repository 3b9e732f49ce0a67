#include "ks/trip_converter.h"

#include <optional>
#include <string>
#include <system_error>

#include "base/utf8_path.h"
#include "dtg/record_time.h"
#include "ks/classification.h"
#include "ks/ks_file.h"
#include "ks/ks_filing.h"
#include "ks/ks_header.h"
#include "ks/ks_record.h"
#include "ks/records_ahead.h"
#include "ks/trip_records.h"

namespace vorn {


// What carries from one DTG file to the next: the names written so far
// (where the converter keeps them apart itself), and the KS text buffer, so
// that its memory is taken once.
struct TripConverter::BatchState {
  ks::BatchFiling batchFiling;
  ks::KsText ksText;
};

// What runs on from one piece of a file's trip list to the next.
struct TripConverter::FileState {
  int currentYear = 0;  // the hundred years of two-digit years follow the clock, once per file
  ks::HeaderBuffer header = ks::prepareHeaderBuffer();
  std::int32_t dayCounter = 1;
  DateTime currentStart{};
  DateTime previousStart{};
  // A trip handed on in parts: its records so far, from its first part to
  // its last, where it is filed like any other trip.
  std::optional<ks::TripRecordsInProgress> tripInParts;
  ks::KsText tripInPartsText;
  // The trips of the file told so far: a trip's index in the events runs on
  // across the pieces, so that it numbers the trip within its file.
  int tripsTold = 0;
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

bool isPart(const Trip& trip) { return trip.continues || trip.samplesBefore > 0; }

void startFormattingAhead(std::optional<ks::RecordsAhead>& ahead, const TripList& trips, int currentYear) {
  std::size_t samples = 0;
  for (const Trip& t : trips) samples += t.samples.size();
  if (trips.size() < 2 || samples < kFormatAheadFrom) return;
  // A part's records follow on from those of the parts before it, formatted in turn.
  if (isPart(trips.front()) || isPart(trips.back())) return;
  try {
    ahead.emplace(trips, currentYear);
  } catch (const std::system_error&) {
    // no second thread to be had: each trip is formatted in its turn
  }
}

}  // namespace

ks::KsFiling& TripConverter::filing() {
  if (options_.filing) return *options_.filing;
  return batch_->batchFiling;
}

void TripConverter::fileTrip(const ks::TripToFile& toFile, int index, ks::TripCut cut,
                             const std::filesystem::path& ksOutputFolder) {
  Trip& trip = const_cast<Trip&>(toFile.trip);
  ks::FilingDecision decision;
  if (options_.filing || options_.uniqueNamesAcrossCalls) {
    decision = filing().decide(toFile);
  } else {
    decision.number = toFile.dayNumber;  // a name written before is replaced
  }
  if (decision.filing == ks::Filing::AlreadyFiled) {
    logs_.result.append(ks::filingLogText(decision, decision.storedName));
    logs_.screen.append(ks::filingLogText(decision, decision.storedName));
    ++totals_.alreadyConverted;
    events_.tripAlreadyConverted(trip, index, decision.storedName, ks::resultFolderName(decision.storedFolder));
    return;
  }
  trip.daySequence = static_cast<std::int32_t>(decision.number);
  const std::string fileName = decision.filing == ks::Filing::Write || decision.filing == ks::Filing::BesideOther
                                   ? toFile.stem.withNumber(decision.number)
                                   : decision.storedName;
  logs_.screen.append(fileName + " 파일 작성중");
  if (cut == ks::TripCut::TimeNotContinuous) logs_.result.append(fileName + " 시간이상");
  trip.converted = 1;
  if (toFile.folder != ks::ResultFolder::Normal)
    logs_.result.append(fileName + std::string(ks::reasonText(toFile.folder)));

  ks::writeKsFile(ks::resultFolderPath(ksOutputFolder, toFile.folder), fileName, toFile.ksText);
  if (decision.filing == ks::Filing::Longer && decision.storedPresent && decision.storedFolder != toFile.folder) {
    // The longer recording has moved to another result folder: the shorter one goes.
    std::error_code ignored;
    std::filesystem::remove(ks::resultFolderPath(ksOutputFolder, decision.storedFolder) / utf8Path(fileName),
                            ignored);
  }
  if (options_.filing || options_.uniqueNamesAcrossCalls) filing().filed(toFile, decision, fileName);
  if (decision.filing != ks::Filing::Write) logs_.result.append(ks::filingLogText(decision, fileName, toFile.folder));
  switch (decision.filing) {
    case ks::Filing::Longer: ++totals_.replacedByLonger; break;
    case ks::Filing::Again: ++totals_.writtenAgain; break;
    case ks::Filing::BesideOther: ++totals_.besideSameStart; break;
    default: break;
  }
  ++totals_.ksFiles;
  ++totals_.ksFilesPerFolder[std::string(ks::resultFolderName(toFile.folder))];
  logs_.screen.append(fileName + " 파일 생성 완료");
  events_.tripConverted(trip, index, fileName, ks::resultFolderName(toFile.folder));
}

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
  // A trip in parts counts once, with its last part.
  totals_.tripsFound += tripCount - (tripCount > 0 && trips.back().continues ? 1 : 0);

  std::optional<ks::RecordsAhead> ahead;
  if (options_.formatOnSecondThread && !formatted) startFormattingAhead(ahead, trips, currentYear);
  for (int i = 0; i < tripCount; ++i) {
    // Asked before every trip, the first included: a stop that came while
    // the file was read converts none of its trips.
    if (events_.stopRequested()) break;
    Trip& trip = trips[static_cast<std::size_t>(i)];
    const int index = state.tripsTold;
    totals_.samples += static_cast<std::int64_t>(trip.samples.size());

    // The parts of a long trip are formatted as they come; the trip is
    // filed with its last part, as if it had come whole.
    if (isPart(trip)) {
      if (trip.samplesBefore == 0) {
        state.tripInParts.emplace(trip, currentYear);
        state.tripInPartsText.start(trip.samples.size());
      }
      if (!state.tripInParts) continue;  // its first part was not converted (a stop came before)
      state.tripInParts->add(trip, state.tripInPartsText);
      if (trip.continues) {
        progress.set(i);
        continue;
      }
    }

    // Start time and the trip's number within its day.
    const std::optional<DateTime> start = parseRecordTime(trip.startTime(), currentYear);
    bool headerDerived = false;
    if (!start) {
      logs_.result.append(recordTimeText(trip.startTime()) + " 시작시간 이상");
      ++totals_.skippedStartTime;
      events_.tripSkipped(trip, index, TripSkipReason::StartTime);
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
            events_.tripSkipped(trip, index, TripSkipReason::CarType);
            break;
          case ks::KsHeaderError::RegistrationNumber:
            ++totals_.skippedRegistration;
            events_.tripSkipped(trip, index, TripSkipReason::RegistrationNumber);
            break;
        }
      }
    }

    if (headerDerived) {
      const ks::KsFileStem stem = ks::ksFileStem(currentStart, header);
      ks::KsText* ksText = &batch_->ksText;
      ks::TripRecords converted;
      ks::FormattedTrip* done = nullptr;
      if (ahead) done = &ahead->take(static_cast<std::size_t>(i));
      else if (formatted) done = &formatted->trips[static_cast<std::size_t>(i)];
      if (state.tripInParts) {
        ksText = &state.tripInPartsText;
        converted = state.tripInParts->finish(*ksText);
      } else if (done) {
        ksText = &done->text;
        converted = done->records;
      } else {
        ksText->start(trip.samples.size());
        converted = ks::convertSamples(trip, currentYear, *ksText);
      }
      ksText->putHeader(header);
      const ks::ResultFolder folder = ks::classify(converted.figures);
      fileTrip({trip, currentStart, stem, static_cast<std::uint32_t>(dayCounter), ksText->view(),
                converted.figures, folder},
               index, converted.cut, ksOutputFolder);
    }

    ++state.tripsTold;
    if (state.tripInParts) {
      state.tripInParts.reset();
      state.tripInPartsText = ks::KsText();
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

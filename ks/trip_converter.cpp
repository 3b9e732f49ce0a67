#include "ks/trip_converter.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_set>

#include "dtg/record_time.h"
#include "ks/classification.h"
#include "ks/ks_file.h"
#include "ks/ks_header.h"
#include "ks/ks_record.h"
#include "ks/sample_time_parser.h"

namespace vorn {

namespace {

// The KS text of one trip: the header and the records, built in a buffer
// that is kept from trip to trip and never filled twice.
class KsText {
 public:
  // Room for the header and `records` records; the text starts as the header.
  void start(const ks::HeaderBuffer& header, std::size_t records) {
    const std::size_t need = ks::kHeaderSize + ks::kRecordSize * records;
    if (need > capacity_) {
      data_.reset(new char[need]);
      capacity_ = need;
    }
    std::copy(header.begin(), header.end(), data_.get());
    size_ = ks::kHeaderSize;
  }
  // The place for the next record, which the caller then fills.
  char* nextRecord() {
    char* p = data_.get() + size_;
    size_ += ks::kRecordSize;
    return p;
  }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

}  // namespace

// What carries from one DTG file to the next: the names of the KS files
// written so far, and the KS text buffer, so that its memory is taken once.
struct TripConverter::BatchState {
  std::unordered_set<std::string> writtenNames;
  KsText ksText;
};

namespace {

// Pulses per km when the header's K_Factor is 0.
constexpr double kDefaultPulsesPerKm = 5096.0;

// Keeps the trip grid's bulk update balanced: once started, it is finished
// on every way out of the call.
class TripGridBracket {
 public:
  TripGridBracket(WindowServices& window, bool shown, int tripCount)
      : window_(window), open_(shown), tripCount_(tripCount) {
    if (open_) window_.tripGridStart();
  }
  ~TripGridBracket() { finish(); }
  TripGridBracket(const TripGridBracket&) = delete;
  TripGridBracket& operator=(const TripGridBracket&) = delete;

  bool shown() const { return open_; }
  void finish() {
    if (!open_) return;
    open_ = false;
    window_.tripGridFinish(tripCount_);
  }

 private:
  WindowServices& window_;
  bool open_;
  int tripCount_;
};

// Speed / 3600 for every speed byte, the same doubles the division gives.
constexpr std::array<double, 256> makeIncrements() {
  std::array<double, 256> t{};
  for (int v = 0; v < 256; ++v) t[v] = v / 3600.0;
  return t;
}
constexpr std::array<double, 256> kKmPerSecondAt = makeIncrements();

// The day of a date-time; the same as dayNumber, here where the loop can
// inline it.
inline std::int64_t dayOf(DateTime t) {
  const std::int64_t q = t.centis / kCentisPerDay;
  return q * kCentisPerDay > t.centis ? q - 1 : q;
}

// The samples of one trip turned into KS records, with what the
// classification looks at.
struct ConvertedSamples {
  ks::TripFigures figures;
  bool timeBreak = false;  // the seconds stopped following each other
};

ConvertedSamples convertSamples(const tstTrip& trip, int currentYear, KsText& ksText) {
  ConvertedSamples out;
  ks::TripFigures& f = out.figures;

  const double pulsesPerKm = trip.K_Factor() == 0 ? kDefaultPulsesPerKm : trip.K_Factor();
  double dailyKm = trip.DTrip_Pulse_Cnt() / pulsesPerKm;
  double totalKm = trip.ODO_Pulse_Cnt() / pulsesPerKm + trip.ODO_Offeset();

  ks::RecordFormatter formatter;
  ks::SampleTimeParser times(currentYear);
  std::int64_t parsedSamples = 0;
  bool anyRecord = false;
  DateTime previous{};
  for (const tst_DATA& sample : trip.samples) {
    const std::optional<DateTime> current = times.parse(std::span<const std::uint8_t, kRecordTimeSize>(sample.bytes.data() + smp::Time, kRecordTimeSize));
    if (!current) continue;  // skipped; the next parsed sample is compared with the last parsed one
    if (++parsedSamples == 1) {
      // The first sample follows a made-up second before it and is not
      // tested for a change of date, so a trip starting at 00:00:00 keeps
      // its records.
      previous = DateTime{current->centis - kCentisPerSecond};
    } else {
      // Exactly one whole second apart, either way (|difference| in [1 s, 2 s)).
      const std::int64_t diff = current->centis - previous.centis;
      const std::int64_t distance = diff < 0 ? -diff : diff;
      if (distance < kCentisPerSecond || distance >= 2 * kCentisPerSecond) {
        out.timeBreak = true;
        break;
      }
      if (dayOf(previous) != dayOf(*current)) break;
    }

    f.speedSum += sample.Speed();
    const double increment = kKmPerSecondAt[sample.Speed()];
    dailyKm += increment;
    totalKm += increment;
    formatter.format(ksText.nextRecord(), sample, *current, dailyKm, totalKm);

    f.lastDailyKm = ks::truncatedKm(dailyKm);
    f.lastTotalKm = ks::truncatedKm(totalKm);
    if (!anyRecord) {
      f.firstDailyKm = f.lastDailyKm;
      f.firstTotalKm = f.lastTotalKm;
      anyRecord = true;
    }
    previous = *current;
  }
  f.ksTextSize = ksText.size();
  return out;
}

}  // namespace

TripConverter::TripConverter(ActivityLogs logs, WindowServices& window, const Clock& clock, ConverterOptions options)
    : logs_(logs), window_(window), clock_(clock), options_(options), batch_(std::make_unique<BatchState>()) {}

TripConverter::~TripConverter() = default;

void TripConverter::convert(TripList& trips, const std::filesystem::path& ksOutputFolder) {
  // The hundred years of two-digit years follow the clock, once per file.
  const int currentYear = clock_.now().year;
  const int tripCount = static_cast<int>(trips.size());

  window_.setStatus(StatusText::Generating);
  logs_.screen.append("파일 정리 시작");
  TripGridBracket grid(window_, window_.gridPanelShown(), tripCount);

  ks::HeaderBuffer header = ks::prepareHeaderBuffer();
  std::int32_t dayCounter = 1;
  DateTime currentStart{};
  DateTime previousStart{};

  ScopedProgress progress(window_, ProgressStep::Conversion, tripCount);
  window_.processEvents();

  ++totals_.files;
  totals_.tripsFound += tripCount;

  KsText& ksText = batch_->ksText;
  for (int i = 0; i < tripCount; ++i) {
    tstTrip& trip = trips[static_cast<std::size_t>(i)];
    totals_.samples += static_cast<std::int64_t>(trip.samples.size());
    if (grid.shown()) window_.tripGridRow(trip, i);

    // Start time and the trip's number within its day.
    const std::optional<DateTime> start = parseRecordTime(trip.startTime(), currentYear);
    std::string_view headerError;
    if (!start) {
      logs_.result.append(recordTimeText(trip.startTime()) + " 시작시간 이상");
      ++totals_.skippedStartTime;
    } else {
      currentStart = *start;
      dayCounter = sameDate(currentStart, previousStart) ? dayCounter + 1 : 1;
      trip.daySequence = dayCounter;

      headerError = ks::deriveKsHeader(trip, header, logs_.result);
      if (!headerError.empty()) {
        logs_.result.append(recordTimeText(trip.startTime()) + " " + std::string(headerError));
        ++(headerError == ks::kCarTypeError ? totals_.skippedCarType : totals_.skippedRegistration);
      }
    }

    if (start && headerError.empty()) {
      auto number = static_cast<std::uint32_t>(dayCounter);
      std::string fileName = ks::ksFileName(currentStart, header, number);
      if (options_.uniqueNamesAcrossCalls) {
        while (batch_->writtenNames.contains(fileName)) fileName = ks::ksFileName(currentStart, header, ++number);
        trip.daySequence = static_cast<std::int32_t>(number);
      }

      ksText.start(header, trip.samples.size());

      logs_.screen.append(fileName + " 파일 작성중");
      const ConvertedSamples converted = convertSamples(trip, currentYear, ksText);
      if (converted.timeBreak) logs_.result.append(fileName + " 시간이상");
      trip.converted = 1;

      const ks::ResultFolder folder = ks::classify(converted.figures);
      if (folder != ks::ResultFolder::Normal) logs_.result.append(fileName + std::string(ks::reasonText(folder)));

      ks::writeKsFile(ks::resultFolderPath(ksOutputFolder, folder), fileName, ksText.view());
      batch_->writtenNames.insert(fileName);
      ++totals_.ksFiles;
      ++totals_.ksFilesPerFolder[std::string(ks::resultFolderName(folder))];
      logs_.screen.append(fileName + " 파일 생성 완료");
    }

    previousStart = currentStart;
    progress.set(i);
    window_.processEvents();
    if (window_.stopRequested()) break;
  }

  grid.finish();
  window_.setStatus(StatusText::Completion);
  window_.applyCompletionLayout();
  if (options_.clearResultLogAfterSave)
    logs_.result.save(ksOutputFolder);
  else
    logs_.result.write(ksOutputFolder);
  logs_.screen.append(" 전체 작업 완료");
}

}  // namespace vorn

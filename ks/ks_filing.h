#pragma once
// Where a converted trip's KS file goes: the trip converter asks a filing
// for every trip whose KS text is ready, writes what the answer says, and
// tells the filing what it wrote. Within one batch the plain filing keeps
// KS files of different trips apart; a KS output folder's trip ledger
// (ledger/) also knows what earlier runs wrote there.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/date_time.h"
#include "dtg/records.h"
#include "ks/classification.h"
#include "ks/ks_file.h"

namespace vorn::ks {

// A trip whose KS text is ready to be filed.
struct TripToFile {
  const Trip& trip;
  DateTime start;               // the trip's start time
  const KsFileStem& stem;       // its KS file name without the day-sequence number
  std::uint32_t dayNumber = 1;  // the trip's number within its day
  std::string_view ksText;      // header and records (CP949), without the CR LF that ends the file
  const TripFigures& figures;
  ResultFolder folder = ResultFolder::Normal;
};

enum class Filing {
  Write,          // a new KS file under `number`
  AlreadyFiled,   // the same trip, the same bytes: nothing is written
  Longer,         // the same trip recorded further: written over the stored file, under its name
  Again,          // a trip filed before whose file was moved away, written again under its name
  BesideOther,    // the same start as a filed trip, other records: a new KS file under `number`
};

struct FilingDecision {
  Filing filing = Filing::Write;
  std::uint32_t number = 1;  // the day-sequence number of the name written (all but AlreadyFiled)
  // The KS file filed before (all but Write): its name and result folder,
  // and whether it is still in the folder.
  std::string storedName;
  ResultFolder storedFolder = ResultFolder::Normal;
  bool storedPresent = false;
};

class KsFiling {
 public:
  virtual ~KsFiling() = default;
  virtual FilingDecision decide(const TripToFile& trip) = 0;
  // The KS file `fileName` was written (not told for AlreadyFiled).
  virtual void filed(const TripToFile& trip, const FilingDecision& decision, const std::string& fileName) = 0;
};

// The result-log line of a trip filed other than as a new KS file, for the
// KS file `fileName` written into `folder` (AlreadyFiled: the stored file):
// "<name> 이미 변환된 운행", "<name> 기록이 늘어난 같은 운행, 이전 파일 교체"
// (with the result folders where it moved), "<name> 옮겨진 파일 다시 변환",
// "<name> 시작시간이 같은 다른 기록: <stored name>".
std::string filingLogText(const FilingDecision& decision, std::string_view fileName,
                          ResultFolder folder = ResultFolder::Normal);

// The day-sequence numbers whose KS file names were written, for one stem
// (date, plate, driver). Each written number points on towards a number
// after it that may be free, and every search shortens the paths it took, so
// the next free number is found in a few steps however many numbers before
// it are written, and whatever the order in which they were.
class WrittenNumbers {
 public:
  // The smallest number from `from` on whose name was not written.
  std::uint32_t freeFrom(std::uint32_t from);
  void written(std::uint32_t number) { next_.try_emplace(number, number + 1); }

 private:
  std::unordered_map<std::uint32_t, std::uint32_t> next_;  // written number -> a later number, maybe free
};

// Within one batch: every trip gets a KS file, under the first number from
// its day number on whose name the batch has not written.
class BatchFiling final : public KsFiling {
 public:
  FilingDecision decide(const TripToFile& trip) override;
  void filed(const TripToFile& trip, const FilingDecision& decision, const std::string& fileName) override;

 private:
  std::unordered_map<std::string, WrittenNumbers> written_;  // stem front + back -> numbers
};

}  // namespace vorn::ks

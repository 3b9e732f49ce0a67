#include "ks/ks_check.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "base/cp949.h"
#include "base/date_time.h"
#include "base/error.h"
#include "base/utf8_path.h"
#include "ks/classification.h"
#include "ks/ks_file.h"
#include "ks/ks_header.h"
#include "ks/ks_record.h"

namespace vorn::ks {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";
// A file is checked this many bytes at a time.
constexpr std::size_t kCheckPieceSize = std::size_t{1} << 20;

// What each record field may hold, field by field in the layout's order.
enum class FieldShape { Digits, Time, Acceleration, StatusCode };
struct FieldRule {
  RecordField field;
  FieldShape shape;
  std::uint32_t largest;  // for Digits
  std::string_view expected;
};
constexpr FieldRule kFieldRules[] = {
    {krec::DailyKm, FieldShape::Digits, 9999, "4 digits"},
    {krec::TotalKm, FieldShape::Digits, 9999999, "7 digits"},
    {krec::Time, FieldShape::Time, 0, "a date and time yymmddhhnnss followed by 00"},
    {krec::Speed, FieldShape::Digits, 255, "3 digits from 000 to 255"},
    {krec::RPM, FieldShape::Digits, 9999, "4 digits"},
    {krec::Brake, FieldShape::Digits, 1, "0 or 1"},
    {krec::Longitude, FieldShape::Digits, 999999999, "9 digits"},
    {krec::Latitude, FieldShape::Digits, 999999999, "9 digits"},
    {krec::Azimuth, FieldShape::Digits, 999, "3 digits"},
    {krec::AccelerationX, FieldShape::Acceleration, 0, "a sign, 3 digits, '.' and a digit that raw x 0.1 x 1.08 gives"},
    {krec::AccelerationY, FieldShape::Acceleration, 0, "a sign, 3 digits, '.' and a digit that raw x 0.1 x 1.08 gives"},
    {krec::Status, FieldShape::StatusCode, 0, "a status code 00, 11 to 14, 21, 22, 31, 32, 41 or 99"},
};
constexpr bool rulesFollowTheLayout() {
  if (std::size(kFieldRules) != kRecordFields.size()) return false;
  for (std::size_t i = 0; i < kRecordFields.size(); ++i)
    if (kFieldRules[i].field.offset != kRecordFields[i].offset || kFieldRules[i].field.width != kRecordFields[i].width)
      return false;
  return true;
}
static_assert(rulesFollowTheLayout(), "every record field needs its rule, in the layout's order");

std::optional<std::uint32_t> digitsValue(std::string_view text) {
  std::uint32_t value = 0;
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return value;
}

// The second of the day of a record's time field, when it is a real date
// and time. The KS file holds two-digit years; a year whose last two digits
// are a multiple of four counts as a leap year (00 as 2000).
struct RecordClock {
  std::string_view date;  // "yymmdd"
  std::int64_t secondOfDay;
};
std::optional<RecordClock> recordClock(std::string_view time) {
  const auto n = [&](std::size_t at) { return digitsValue(time.substr(at, 2)); };
  const auto yy = n(0), mm = n(2), dd = n(4), hh = n(6), nn = n(8), ss = n(10);
  if (!yy || !mm || !dd || !hh || !nn || !ss || time.substr(krec::TimeHundredths) != "00") return std::nullopt;
  if (!isValidDate(2000 + static_cast<int>(*yy), static_cast<int>(*mm), static_cast<int>(*dd)) || *hh > 23 ||
      *nn > 59 || *ss > 59)
    return std::nullopt;
  return RecordClock{time.substr(krec::TimeDate, 6), *hh * 3600 + *nn * 60 + *ss};
}

bool fieldHoldsItsShape(const FieldRule& rule, std::string_view text) {
  switch (rule.shape) {
    case FieldShape::Digits: {
      const auto v = digitsValue(text);
      return v && *v <= rule.largest;
    }
    case FieldShape::Time: return recordClock(text).has_value();
    case FieldShape::Acceleration: return isAccelerationText(text);
    case FieldShape::StatusCode: return isStatusCode(text);
  }
  return false;
}

// Text in double quotes; built by appending (GCC 12 warns wrongly about
// "\"" + std::string).
std::string inQuotes(std::string_view utf8) {
  std::string s;
  s.reserve(utf8.size() + 2);
  s += '"';
  s += utf8;
  s += '"';
  return s;
}
// Bytes of the file, CP949, quoted as UTF-8.
std::string quotedText(std::string_view bytes) { return inQuotes(cp949::toUtf8(bytes)); }

// The first `most` of `bytes`, which begin `size` bytes.
std::string hexBytes(std::string_view bytes, std::size_t most, std::uint64_t size) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size() && i < most; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(bytes[i]));
    if (!out.empty()) out += ' ';
    out += hex;
  }
  if (size > most) out += " ...";
  return out;
}

// A running distance field of the records: each record's whole km are those
// of the record before or one more, since a second at 255 km/h adds less
// than one km; the field wraps to 0 at its width. The running sum of the
// steps (signed, the shorter way round) stands in for the distance that the
// conversion truncated before taking the field's digits, so the
// classification sees the same differences.
class RunningDistance {
 public:
  explicit RunningDistance(std::uint32_t modulus) : modulus_(modulus) {}

  // False when the step from the record before is not 0 or 1.
  bool take(std::uint32_t shown) {
    bool follows = true;
    if (!any_) {
      first_ = last_ = shown;
      any_ = true;
    } else {
      const std::uint32_t step = (shown + modulus_ - shownBefore_) % modulus_;
      follows = step <= 1;
      last_ += step <= modulus_ / 2 ? static_cast<std::int64_t>(step) : static_cast<std::int64_t>(step) - modulus_;
    }
    shownBefore_ = shown;
    return follows;
  }
  std::uint32_t shownBefore() const { return shownBefore_; }
  std::uint32_t modulus() const { return modulus_; }
  std::int64_t first() const { return first_; }
  std::int64_t last() const { return last_; }

 private:
  std::uint32_t modulus_;
  bool any_ = false;
  std::uint32_t shownBefore_ = 0;
  std::int64_t first_ = 0, last_ = 0;
};

std::string paddedDigits(std::uint32_t value, std::size_t width) {
  std::string s = std::to_string(value);
  return std::string(width > s.size() ? width - s.size() : 0, '0') + s;
}

// The time field of a second of the day ("yymmddhhnnss00"); the second
// after the last of a day shows as 24:00:00.
std::string timeText(std::string_view date, std::int64_t secondOfDay) {
  char clock[9];
  std::snprintf(clock, sizeof clock, "%02d%02d%02d", static_cast<int>(secondOfDay / 3600),
                static_cast<int>(secondOfDay / 60 % 60), static_cast<int>(secondOfDay % 60));
  return std::string(date) + clock + "00";
}

// Checks a KS file fed in pieces of any size, keeping no more than a
// header and a record of it: a file of any size is checked in bounded
// memory. It stops taking bytes once the rest cannot change what it tells:
// after the first CR or LF (the text ends there, only the first bytes after
// it are shown) and after the record that brought the listed problems to
// their limit (a lost byte shifts every later record; a file that broken
// is told by its first problems).
class Checker {
 public:
  explicit Checker(const std::filesystem::path& path) : path_(path) {}

  // Takes the next bytes of the file; false once it needs no more.
  bool feed(std::string_view bytes) {
    while (!bytes.empty() && phase_ != Phase::Done) {
      switch (phase_) {
        case Phase::Start: {
          const std::size_t take = std::min(bytes.size(), kByteOrderMark.size() - pending_.size());
          pending_.append(bytes.substr(0, take));
          bytes.remove_prefix(take);
          if (pending_.size() == kByteOrderMark.size()) startContent();
          break;
        }
        case Phase::Content: {
          const std::size_t lineEnd = firstLineEnd(bytes);
          takeContent(bytes.substr(0, lineEnd));
          if (phase_ == Phase::Done) break;
          bytes.remove_prefix(lineEnd);
          if (!bytes.empty()) phase_ = Phase::End;
          break;
        }
        case Phase::End: {
          const std::size_t take = std::min(bytes.size(), kEndShown - end_.size());
          end_.append(bytes.substr(0, take));
          endSize_ += take;
          bytes.remove_prefix(take);
          if (end_.size() == kEndShown) phase_ = Phase::Done;
          break;
        }
        case Phase::Done: break;
      }
    }
    return phase_ != Phase::Done;
  }

  // Ends the check; `totalSize` is the size of the file, of which the end
  // beyond what was fed is counted but not read.
  KsCheck finish(std::uint64_t totalSize) {
    if (phase_ == Phase::Start) startContent();  // fewer bytes than a byte-order mark
    if (stoppedAtLine_ != 0) {
      check_.stoppedAtLine = stoppedAtLine_;
      checkName();
      return std::move(check_);
    }
    if (!headerDone_) {
      report(ProblemClass::Structure, 1, pending_.size() + 1, kHeaderSize, "header", "79 bytes",
             std::to_string(pending_.size()) + " bytes");
    } else if (!pending_.empty()) {
      report(ProblemClass::Structure, recordLine(), pending_.size() + 1, kRecordSize, "record", "68 characters",
             std::to_string(pending_.size()) + " characters");
    }
    // The end goes to the end of the file: what was not fed is counted.
    const std::uint64_t endStart = bomSize_ + contentSize_;
    if (phase_ == Phase::Done && totalSize > endStart + endSize_) endSize_ = totalSize - endStart;
    checkEnd();
    if (headerDone_) {
      checkName();
      checkFolder();
    }
    return std::move(check_);
  }

 private:
  enum class Phase { Start, Content, End, Done };
  // The bytes after the text that a problem shows: the CR LF and 8 more.
  static constexpr std::size_t kEndShown = 2 + 8;

  static std::size_t firstLineEnd(std::string_view bytes) {
    std::size_t end = bytes.size();
    if (const void* cr = std::memchr(bytes.data(), '\r', end))
      end = static_cast<std::size_t>(static_cast<const char*>(cr) - bytes.data());
    if (const void* lf = std::memchr(bytes.data(), '\n', end))
      end = static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data());
    return end;
  }

  void startContent() {
    phase_ = Phase::Content;
    if (pending_ == kByteOrderMark) {
      report(ProblemClass::Structure, 1, 1, kByteOrderMark.size(), "byte-order mark",
             "none: the header starts at the first byte", hexBytes(kByteOrderMark, 3, 3));
      bomSize_ = pending_.size();
      pending_.clear();
      return;
    }
    // Bytes that are not a byte-order mark are the start of the text.
    std::string start;
    start.swap(pending_);
    const std::size_t lineEnd = firstLineEnd(start);
    takeContent(std::string_view(start).substr(0, lineEnd));
    if (lineEnd < start.size() && phase_ != Phase::Done) {
      phase_ = Phase::End;
      end_ = start.substr(lineEnd);
      endSize_ = end_.size();
    }
  }

  // Bytes of the text: the header, then whole records.
  void takeContent(std::string_view bytes) {
    contentSize_ += bytes.size();
    if (!headerDone_) {
      const std::size_t take = std::min(bytes.size(), kHeaderSize - pending_.size());
      pending_.append(bytes.substr(0, take));
      bytes.remove_prefix(take);
      if (pending_.size() < kHeaderSize) return;
      header_ = pending_;
      pending_.clear();
      headerDone_ = true;
      checkHeader(header_);
    }
    if (!pending_.empty()) {
      const std::size_t take = std::min(bytes.size(), kRecordSize - pending_.size());
      pending_.append(bytes.substr(0, take));
      bytes.remove_prefix(take);
      if (pending_.size() < kRecordSize) return;
      if (!takeRecord(pending_)) return;
      pending_.clear();
    }
    while (bytes.size() >= kRecordSize) {
      if (!takeRecord(bytes.substr(0, kRecordSize))) return;
      bytes.remove_prefix(kRecordSize);
    }
    pending_.assign(bytes);
  }

  // Checks one record; false when the check stops after it.
  bool takeRecord(std::string_view record) {
    const std::size_t line = recordLine();
    checkRecord(line, record);
    ++records_;
    if (check_.problems.size() < kMaxListedProblems) return true;
    stoppedAtLine_ = line;
    phase_ = Phase::Done;
    return false;
  }
  std::size_t recordLine() const { return records_ + 2; }

  void report(ProblemClass c, std::size_t line, std::size_t first, std::size_t last, std::string subject,
              std::string expected, std::string found) {
    check_.classes[static_cast<std::size_t>(c)] = true;
    if (check_.problems.size() >= kMaxListedProblems) {
      ++check_.unlistedProblems;
      return;
    }
    check_.problems.push_back({c, line, first, last, std::move(subject), std::move(expected), std::move(found)});
  }
  void reportField(ProblemClass c, std::size_t line, const RecordField& field, std::string expected,
                   std::string found) {
    report(c, line, field.offset + 1, field.end(), std::string(field.name), std::move(expected), std::move(found));
  }

  void checkHeader(std::string_view header) {
    const HeaderBuffer fresh = prepareHeaderBuffer();
    const std::string_view model(fresh.data() + khdr::ModelField.offset, khdr::ModelField.width);
    auto field = [&](const RecordField& f) { return header.substr(f.offset, f.width); };
    auto all = [](std::string_view s, char lo, char hi) {
      return std::all_of(s.begin(), s.end(), [=](char c) { return c >= lo && c <= hi; });
    };
    if (field(khdr::ModelField) != model)
      reportField(ProblemClass::Structure, 1, khdr::ModelField, quotedText(model), quotedText(field(khdr::ModelField)));
    // The characters the header derivation keeps; it turns every other byte into '0'.
    if (!all(field(khdr::VinField), '0', 'z'))
      reportField(ProblemClass::Structure, 1, khdr::VinField, "17 characters from '0' to 'z'",
                  quotedText(field(khdr::VinField)));
    if (!isVehicleTypeCode(field(khdr::CarTypeField)))
      reportField(ProblemClass::Structure, 1, khdr::CarTypeField, "a code of the vehicle-type table (11 to 17, 21, 22, 31, 32, 41)",
                  quotedText(field(khdr::CarTypeField)));
    if (!isHeaderPlateText(field(khdr::RegistrationField)))
      reportField(ProblemClass::Structure, 1, khdr::RegistrationField,
                  "a plate in CP949: region, 2 digits, a one-syllable usage letter, 4 digits",
                  quotedText(field(khdr::RegistrationField)));
    if (!all(field(khdr::CompanyField), '0', '9'))
      reportField(ProblemClass::Structure, 1, khdr::CompanyField, "10 digits", quotedText(field(khdr::CompanyField)));
    if (!all(field(khdr::DriverField), '0', '9'))
      reportField(ProblemClass::Structure, 1, khdr::DriverField, "18 digits", quotedText(field(khdr::DriverField)));
  }

  void checkRecord(std::size_t line, std::string_view record) {
    for (const FieldRule& rule : kFieldRules) {
      const std::string_view text = record.substr(rule.field.offset, rule.field.width);
      if (!fieldHoldsItsShape(rule, text))
        reportField(ProblemClass::Field, line, rule.field, std::string(rule.expected), quotedText(text));
    }
    auto digits = [&](const RecordField& f) { return digitsValue(record.substr(f.offset, f.width)); };
    if (const auto speed = digits(krec::Speed); speed && *speed <= 255) speedSum_ += *speed;
    if (const auto km = digits(krec::DailyKm)) followDistance(line, krec::DailyKm, daily_, *km);
    if (const auto km = digits(krec::TotalKm)) followDistance(line, krec::TotalKm, total_, *km);
    followTime(line, record.substr(krec::Time.offset, krec::Time.width));
  }

  void followDistance(std::size_t line, const RecordField& field, RunningDistance& distance, std::uint32_t shown) {
    const std::uint32_t before = distance.shownBefore();
    if (distance.take(shown)) return;
    reportField(ProblemClass::Field, line, field,
                "that of the record before or 1 more: " + paddedDigits(before, field.width) + " or " +
                    paddedDigits((before + 1) % distance.modulus(), field.width),
                inQuotes(paddedDigits(shown, field.width)));
  }

  void followTime(std::size_t line, std::string_view time) {
    const std::optional<RecordClock> clock = recordClock(time);
    if (!clock) {
      // Told as a field problem; the next record is compared with none.
      previousSecond_.reset();
      return;
    }
    if (date_.empty()) date_ = clock->date;
    if (clock->date != date_) {
      // The converter ends a trip's records at a change of date. The records
      // after this one are compared with it.
      reportField(ProblemClass::Time, line, krec::Time, "the date of the record before, " + date_, quotedText(time));
      date_ = clock->date;
      previousSecond_.reset();
    }
    if (previousSecond_) {
      const HundredthsWindow next = nextHundredthsWindow(window_, clock->secondOfDay - *previousSecond_);
      if (next.empty()) {
        reportField(ProblemClass::Time, line, krec::Time,
                    "one second after the record before: " + timeText(date_, *previousSecond_ + 1), quotedText(time));
        window_ = HundredthsWindow{};
      } else {
        window_ = next;
      }
    } else {
      window_ = HundredthsWindow{};
    }
    previousSecond_ = clock->secondOfDay;
  }

  void checkEnd() {
    // Where the bytes after the content lie: just past the last line's last column.
    const std::size_t contentSize = contentSize_;
    const std::size_t line = contentSize <= kHeaderSize ? 1 : 2 + (contentSize - kHeaderSize - 1) / kRecordSize;
    const std::size_t column =
        contentSize <= kHeaderSize ? contentSize + 1 : (contentSize - kHeaderSize - 1) % kRecordSize + 2;
    const std::string_view end = end_;
    if (end == kLineEnd && endSize_ == kLineEnd.size()) return;
    if (end.empty()) {
      report(ProblemClass::Structure, line, column, column, "end of file", "CR LF", "the end of the file");
    } else if (end.starts_with(kLineEnd)) {
      const std::string_view stray = end.substr(kLineEnd.size());
      const std::uint64_t strayCount = endSize_ - kLineEnd.size();
      report(ProblemClass::Structure, line, column + kLineEnd.size(),
             column + kLineEnd.size() + static_cast<std::size_t>(strayCount) - 1, "end of file",
             "nothing after the one CR LF",
             std::to_string(strayCount) + (strayCount == 1 ? " more byte: " : " more bytes: ") +
                 hexBytes(stray, 8, strayCount));
    } else {
      report(ProblemClass::Structure, line, column, column, "end of file", "CR LF", hexBytes(end, 8, endSize_));
    }
  }

  // The name the converter gives a KS file with this header, taking the
  // start date and the day-sequence number from the name itself: neither is
  // in the file (the start date is that of the trip header, which need not
  // be the date of the first record).
  void checkName() {
    const std::string_view headerBytes = header_;
    HeaderBuffer header;
    std::copy(headerBytes.begin(), headerBytes.end(), header.begin());
    const std::string name = pathUtf8(path_.filename());

    std::optional<DateTime> date;
    if (const auto ymd = digitsValue(std::string_view(name).substr(0, 8)); ymd && name.size() > 8 && name[8] == '-') {
      const int y = static_cast<int>(*ymd / 10000), m = static_cast<int>(*ymd / 100 % 100),
                d = static_cast<int>(*ymd % 100);
      if (isValidDate(y, m, d)) date = makeDateTime(y, m, d, 0, 0, 0, 0);
    }
    std::optional<std::uint32_t> number;
    if (const std::size_t at = name.rfind("-S-"); at != std::string::npos) {
      const std::size_t from = at + 3, to = name.find('-', from);
      std::uint32_t n = 0;
      const char* first = name.data() + from;
      const char* last = name.data() + (to == std::string::npos ? name.size() : to);
      const auto [ptr, ec] = std::from_chars(first, last, n);
      if (ec == std::errc() && ptr == last && n >= 1) number = n;
    }

    KsFileStem stem = ksFileStem(date.value_or(DateTime{}), header);
    if (!date) stem.front.replace(0, 8, "yyyymmdd");
    const std::string expected =
        number ? stem.withNumber(*number) : stem.front + "-S-" + "NN" + "-" + stem.back;
    if (date && number && name == expected) return;

    // Point at the header field that the differing part of the name comes from.
    std::size_t first = 1, last = 1;
    const std::string plateFront = stem.front.substr(8);  // "-" + plate
    if (date && name.compare(8, plateFront.size(), plateFront) != 0) {
      first = khdr::RegistrationField.offset + 1;
      last = khdr::RegistrationField.end();
    } else if (!name.ends_with("-" + stem.back)) {
      first = khdr::DriverTailField.offset + 1;
      last = khdr::DriverTailField.end();
    }
    report(ProblemClass::Name, 1, first, last, "file name", inQuotes(expected), inQuotes(name));
  }

  void checkFolder() {
    TripFigures figures;
    figures.ksTextSize = contentSize_;
    figures.speedSum = speedSum_;
    figures.firstDailyKm = daily_.first();
    figures.lastDailyKm = daily_.last();
    figures.firstTotalKm = total_.first();
    figures.lastTotalKm = total_.last();
    const ResultFolder expected = classify(figures);
    const std::filesystem::path folder = path_.parent_path();
    const std::optional<ResultFolder> lying = resultFolderOf(folder);
    if (lying == expected) return;
    report(ProblemClass::Folder, 1, 1, 1, "result folder", inQuotes(resultFolderName(expected)),
           lying ? inQuotes(resultFolderName(*lying)) : inQuotes(pathUtf8(folder.filename())) + ", not a result folder");
  }

  const std::filesystem::path& path_;
  KsCheck check_;
  Phase phase_ = Phase::Start;
  std::string pending_;  // a byte-order mark, the header or a record not yet whole
  std::string header_;
  bool headerDone_ = false;
  std::size_t records_ = 0;
  std::size_t bomSize_ = 0;
  std::uint64_t contentSize_ = 0;  // the text: header and records, up to the first CR or LF
  std::string end_;                // the first bytes from that CR or LF on
  std::uint64_t endSize_ = 0;
  std::size_t stoppedAtLine_ = 0;

  std::int64_t speedSum_ = 0;
  RunningDistance daily_{10000}, total_{10000000};
  std::string date_;  // "yymmdd" of the record before
  std::optional<std::int64_t> previousSecond_;
  HundredthsWindow window_;
};

}  // namespace

std::string_view problemClassName(ProblemClass c) {
  switch (c) {
    case ProblemClass::Structure: return "structure";
    case ProblemClass::Field: return "field";
    case ProblemClass::Time: return "time";
    case ProblemClass::Name: return "name";
    case ProblemClass::Folder: return "folder";
  }
  return {};
}

std::string problemMessage(const KsProblem& p) {
  return p.subject + ": expected " + p.expected + ", found " + p.found;
}

HundredthsWindow nextHundredthsWindow(HundredthsWindow previous, std::int64_t stepSeconds) {
  // With the hundredths h0 before and h1 now, the samples lay
  // d = stepSeconds x 100 + h1 - h0 hundredths apart, and the converter
  // wrote the record when 100 <= |d| < 200. d has the sign of the step
  // (|h1 - h0| < 100), so a step of 0 never passes.
  constexpr std::int64_t s = kCentisPerSecond;
  std::int64_t lowest, highest;
  if (stepSeconds > 0) {
    lowest = previous.lowest + s - stepSeconds * s;
    highest = previous.highest + (2 * s - 1) - stepSeconds * s;
  } else if (stepSeconds < 0) {
    lowest = previous.lowest - (2 * s - 1) - stepSeconds * s;
    highest = previous.highest - s - stepSeconds * s;
  } else {
    return {1, 0};
  }
  return {static_cast<int>(std::clamp<std::int64_t>(lowest, 0, s)),
          static_cast<int>(std::clamp<std::int64_t>(highest, -1, s - 1))};
}

KsCheck checkKsFile(std::string_view bytes, const std::filesystem::path& path) {
  Checker checker(path);
  checker.feed(bytes);
  return checker.finish(bytes.size());
}

KsCheck checkKsFileAt(const std::filesystem::path& path) {
  // A named pipe or a device under a KS file's name would block the read or
  // never end it; a folder holds no bytes.
  std::error_code statusError;
  const std::filesystem::file_status status = std::filesystem::status(path, statusError);
  if (!statusError && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    throw IoError(IoError::Kind::OpenInput, path, "not a regular file, cannot check",
                  std::make_error_code(std::filesystem::is_directory(status) ? std::errc::is_a_directory
                                                                             : std::errc::invalid_argument));
  std::ifstream in(path, std::ios::binary);
  if (!in) throw IoError(IoError::Kind::OpenInput, path, "cannot open", std::error_code(errno, std::generic_category()));
  // The folder check needs the folders of a path given relative to the
  // current one ("x.txt" inside "정상").
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  const std::filesystem::path checkedPath = ec ? path : absolute.lexically_normal();

  // Read in pieces: memory stays the same for a file of any size. The C++
  // library reports some read errors (EIO from a failing disk or share) by
  // throwing from the stream buffer, whatever the stream's exception mask.
  Checker checker(checkedPath);
  std::vector<char> piece(kCheckPieceSize);
  std::uint64_t read = 0;
  try {
    while (in) {
      in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
      const auto got = static_cast<std::size_t>(in.gcount());
      read += got;
      if (!checker.feed(std::string_view(piece.data(), got))) break;
    }
    if (in.bad()) throw IoError(IoError::Kind::ReadInput, path, "cannot read", std::error_code(EIO, std::generic_category()));
  } catch (const std::ios_base::failure& e) {
    const std::error_code reason = e.code().value() != 0 && e.code().category() == std::system_category()
                                       ? std::error_code(e.code().value(), std::generic_category())
                                       : std::make_error_code(std::errc::io_error);
    throw IoError(IoError::Kind::ReadInput, path, "cannot read", reason);
  }
  // A file left before its end is as long as the system says it is.
  std::uint64_t size = read;
  if (const auto onDisk = std::filesystem::file_size(path, ec); !ec && onDisk > size) size = onDisk;
  return checker.finish(size);
}

}  // namespace vorn::ks

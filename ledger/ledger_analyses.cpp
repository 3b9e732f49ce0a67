/*
 * Keeps analyses in the ledger's database and reads them back. A threshold table is stored once
 * under the digest of its settings text, and each analysis row carries that table's id, which is
 * how staleFiles() finds the rows reanalyseStale() has to make again. Counts, status seconds and
 * events are kept as text, so the writing and parsing helpers here must change together. trips()
 * reads the figures of a period without the events, which events() and namedEvents() parse for one
 * file at a time.
 */
#include "ledger/ledger_analyses.h"

#include <charconv>
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "base/utf8_path.h"

#include "base/digest.h"

namespace vorn::ledger {

namespace {

// The values 3, 0 and 12 become "3,0,12", the form readNumbers() takes apart again.
template <typename Array>
std::string numbersText(const Array& values) {
  std::string s;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) s += ',';
    s += std::to_string(values[i]);
  }
  return s;
}

// Reads "n,n,n" into `values`; missing numbers stay 0.
template <typename Array>
void readNumbers(std::string_view text, Array& values) {
  // Numbers past the size of the array are ignored, and reading stops at the first one that does
  // not parse, leaving the rest of the array as it was.
  std::size_t i = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end && i < values.size()) {
    auto [next, ec] = std::from_chars(p, end, values[i]);
    if (ec != std::errc()) break;
    ++i;
    p = next < end ? next + 1 : end;
  }
}

// One event a line: behaviour, first point, its time (whole seconds of DateTime),
// duration, speed before and after, heading change, latitude, longitude, brake.
std::string eventsText(const analysis::TripAnalysis& a) {
  std::string s;
  for (const analysis::DrivingEvent& e : a.events) {
    char line[128];
    // The fields and their order are those eventsFromText() expects. The heading change is rounded
    // to a whole number because it is read back as an int, and the start loses its hundredths:
    // 12345 centiseconds are written as 123.
    std::snprintf(line, sizeof line, "%d %lld %lld %d %d %d %.0f %u %u %d\n", static_cast<int>(e.behaviour),
                  static_cast<long long>(e.firstPoint), static_cast<long long>(e.start.centis / kCentisPerSecond),
                  e.durationSeconds, e.speedBefore, e.speedAfter, e.headingChange, e.latitude, e.longitude,
                  e.braked ? 1 : 0);
    s += line;
  }
  return s;
}

// A name that matches no result folder counts as Normal.
ks::ResultFolder folderNamed(std::string_view name) {
  for (int i = 0; i < ks::kResultFolderCount; ++i) {
    const auto folder = static_cast<ks::ResultFolder>(i);
    if (ks::resultFolderName(folder) == name) return folder;
  }
  return ks::ResultFolder::Normal;
}

// "YYYY-MM-DD hh:mm:ss" as the ledger writes it; a year's report reads
// hundreds of thousands of them.
std::optional<DateTime> parseLedgerTime(std::string_view t) {
  // Text after the nineteenth character is ignored.
  if (t.size() < 19) return std::nullopt;
  int parts[6];
  static constexpr std::size_t kAt[6] = {0, 5, 8, 11, 14, 17}, kLength[6] = {4, 2, 2, 2, 2, 2};
  static constexpr char kAfter[6] = {'-', '-', ' ', ':', ':', '\0'};
  for (int i = 0; i < 6; ++i) {
    const char* first = t.data() + kAt[i];
    const auto [end, ec] = std::from_chars(first, first + kLength[i], parts[i]);
    // Each number has to fill its whole width and be followed by its separator: "2024-03-05
    // 07:08:09" passes, "2024-3-05 07:08:09 " does not, since the month would be read from "3-".
    if (ec != std::errc() || end != first + kLength[i] || (kAfter[i] && t[kAt[i] + kLength[i]] != kAfter[i]))
      return std::nullopt;
  }
  return makeDateTime(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], 0);
}

}  // namespace

std::string thresholdSettingsText(const analysis::ThresholdTable& table) {
  std::string s;
  for (analysis::VehicleClass c : analysis::kVehicleClasses)
    for (const analysis::ThresholdKey& k : analysis::thresholdKeys()) {
      char value[64];
      // Seventeen significant digits tell any two different doubles apart, so tables that differ
      // in the slightest value get different texts and with them different digests.
      std::snprintf(value, sizeof value, "%.17g", table[c].*k.field);
      s += std::string(analysis::vehicleClassKey(c)) + "." + std::string(k.name) + " = " + value + "\n";
    }
  return s;
}

LedgerAnalyses::LedgerAnalyses(TripLedger& ledger) : ledger_(ledger) {}

// Tables with equal values share one row whatever file they came from, so going back to earlier
// thresholds finds the earlier id again.
std::int64_t LedgerAnalyses::thresholdsId(const analysis::ThresholdTable& table) {
  const std::string text = thresholdSettingsText(table);
  Hasher h;
  h.update(text);
  const std::string digest = h.digest().hex();
  SqliteDb& db = ledger_.database();
  Statement find = db.prepare("SELECT id FROM threshold_sets WHERE digest = ?1");
  find.bind(1, digest);
  if (find.step()) return find.integer(0);
  Statement add = db.prepare("INSERT INTO threshold_sets (digest, settings) VALUES (?1, ?2)");
  add.bind(1, digest).bind(2, text);
  add.run();
  return db.lastInsertId();
}

void LedgerAnalyses::store(std::int64_t ksFileId, std::int64_t thresholdsId, const analysis::KsTextAnalysis& k) {
  // The statement is prepared at the first call and kept, as a batch stores one analysis after
  // another.
  if (!store_)
    store_.emplace(ledger_.database(),
                   "INSERT OR REPLACE INTO ks_analyses (ks_file_id, thresholds_id, vehicle_type, seconds,"
                   " moving_seconds, speed_sum, distance_km, max_speed, first_total_km, last_total_km, counts,"
                   " status_seconds, events) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
  const analysis::TripAnalysis& a = k.trip;
  analysis::BehaviourCounts counts{};
  // The counts column is derived from the events being stored, so the two columns of a row agree.
  for (const analysis::DrivingEvent& e : a.events) ++counts[analysis::index(e.behaviour)];
  Statement& q = *store_;
  q.bind(1, ksFileId).bind(2, thresholdsId).bind(3, a.vehicleTypeCode);
  q.bind(4, std::int64_t{a.seconds}).bind(5, std::int64_t{a.movingSeconds}).bind(6, std::int64_t{a.speedSum});
  q.bindReal(7, a.distanceKm).bind(8, std::int64_t{a.maxSpeed});
  // The two odometer readings are present or absent together: the first decides for both here, and
  // trips() tests only the first column when it reads them.
  if (k.firstTotalKm) q.bind(9, *k.firstTotalKm).bind(10, *k.lastTotalKm);
  else q.bindNull(9).bindNull(10);
  q.bind(11, numbersText(counts)).bind(12, numbersText(k.statusSeconds)).bind(13, eventsText(a));
  q.run();
}

std::vector<FileToAnalyse> LedgerAnalyses::staleFiles(std::int64_t thresholdsId) {
  // The left join keeps files without an analysis. Their thresholds_id is NULL, and NULL != ?1 is
  // not true in SQL, so they need the IS NULL test of their own. Files without a VIN are left out.
  Statement q = ledger_.database().prepare(
      "SELECT f.id, f.folder, f.name FROM ks_files f LEFT JOIN ks_analyses a ON a.ks_file_id = f.id"
      " WHERE f.present = 1 AND f.vin IS NOT NULL AND (a.thresholds_id IS NULL OR a.thresholds_id != ?1)"
      " ORDER BY f.id");
  q.bind(1, thresholdsId);
  std::vector<FileToAnalyse> files;
  while (q.step()) files.push_back({q.integer(0), folderNamed(q.text(1)), q.text(2)});
  return files;
}

LedgerAnalyses::Reanalysed LedgerAnalyses::reanalyseStale(const std::filesystem::path& ksOutputFolder,
                                                         const analysis::ThresholdTable& thresholds) {
  Reanalysed done;
  const std::int64_t id = thresholdsId(thresholds);
  analysis::KsTextScratch room;
  std::string text;
  // The list is complete before the loop starts, so store() does not change ks_analyses while a
  // query is still reading it.
  for (const FileToAnalyse& f : staleFiles(id)) {
    // Opened at its end so that tellg() gives the size; the one text buffer is then resized and
    // reused from file to file.
    std::ifstream in(ks::resultFolderPath(ksOutputFolder, f.folder) / utf8Path(f.name), std::ios::binary | std::ios::ate);
    if (!in) continue;
    text.resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) continue;
    // The row is written only once the whole text was read. A file skipped above stays stale and
    // is tried again at the next call.
    store(f.id, id, analysis::analyseKsText(text, f.name, ks::resultFolderName(f.folder), thresholds, room));
    ++done.files;
    done.bytes += text.size();
  }
  return done;
}

namespace {

// Reads the whole numbers of a line separated by single spaces into
// `fields`; false unless the line holds exactly that many.
template <typename... Fields>
bool readFields(std::string_view line, Fields&... fields) {
  const char* p = line.data();
  const char* end = p + line.size();
  bool ok = true;
  // from_chars does not pass over spaces, so one is skipped before each number. After a failure
  // the remaining fields are left untouched.
  auto one = [&](auto& field) {
    if (!ok) return;
    if (p < end && *p == ' ') ++p;
    const auto [next, ec] = std::from_chars(p, end, field);
    ok = ec == std::errc();
    p = next;
  };
  (one(fields), ...);
  // With three fields, "1 2" fails for want of a number and "1 2 3 4" because text is left over.
  return ok && p == end;
}

// The events column: one event a line, its fields as store() writes them.
std::vector<analysis::DrivingEvent> eventsFromText(std::string_view text) {
  std::vector<analysis::DrivingEvent> events;
  std::size_t at = 0;
  while (at < text.size()) {
    // Without a final line feed find() gives npos, and the minimum then ends the last line at the
    // end of the text.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    int behaviour = 0, duration = 0, before = 0, after = 0, heading = 0, braked = 0;
    long long point = 0, second = 0;
    unsigned latitude = 0, longitude = 0;
    // A line that does not parse, or whose behaviour lies outside the enumeration, is dropped
    // alone; the lines after it are still read.
    if (!readFields(line, behaviour, point, second, duration, before, after, heading, latitude, longitude, braked) ||
        behaviour < 0 || behaviour >= static_cast<int>(analysis::kBehaviourCount))
      continue;
    analysis::DrivingEvent e;
    e.behaviour = static_cast<analysis::Behaviour>(behaviour);
    e.firstPoint = static_cast<std::size_t>(point);
    // Whole seconds go back to centiseconds, so an event's start comes back without its fraction.
    e.start = DateTime{second * kCentisPerSecond};
    e.durationSeconds = duration;
    e.speedBefore = before;
    e.speedAfter = after;
    e.headingChange = heading;
    e.latitude = latitude;
    e.longitude = longitude;
    e.braked = braked != 0;
    events.push_back(e);
  }
  return events;
}

}  // namespace

std::vector<analysis::DrivingEvent> LedgerAnalyses::events(std::int64_t ksFileId) {
  Statement q = ledger_.database().prepare(
      "SELECT a.events FROM ks_analyses a WHERE a.ks_file_id = ?1");
  q.bind(1, ksFileId);
  if (!q.step()) return {};
  return eventsFromText(q.textView(0));
}

LedgerAnalyses::NamedEvents LedgerAnalyses::namedEvents(std::int64_t ksFileId) {
  // The left join returns the name and plate even of a file that has no analysis; its events are
  // then empty.
  if (!namedEvents_)
    namedEvents_.emplace(ledger_.database(),
                         "SELECT f.name, f.plate, a.events FROM ks_files f LEFT JOIN ks_analyses a ON a.ks_file_id = f.id"
                         " WHERE f.id = ?1");
  Statement& q = *namedEvents_;
  q.bind(1, ksFileId);
  NamedEvents named;
  if (q.step())
    named = {q.text(0), q.text(1), q.isNull(2) ? std::vector<analysis::DrivingEvent>{} : eventsFromText(q.textView(2))};
  // A statement that has been stepped must be reset before it is bound again at the next call. The
  // text views into its row are already parsed by now.
  q.reset();
  return named;
}

std::vector<analysis::PeriodTrip> LedgerAnalyses::trips(const TripQuery& query) {
  std::string where =
      " WHERE f.vin IS NOT NULL AND coalesce(f.trip_start, f.first_record) >= ?1"
      " AND coalesce(f.trip_start, f.first_record) < ?2";
  // The lists are few names: bound one by one.
  int next = 3;
  // Adds only placeholders and numbers them on from ?3: two plates and one driver give ?3, ?4 and
  // ?5. An empty list adds no condition.
  const auto inList = [&](const char* column, const std::vector<std::string>& values) {
    if (values.empty()) return;
    where += std::string(" AND ") + column + " IN (";
    for (std::size_t i = 0; i < values.size(); ++i) where += (i ? ", ?" : "?") + std::to_string(next++);
    where += ")";
  };
  const auto sql = [&](std::string_view columns, std::string_view from) {
    std::string s = "SELECT ";
    s.append(columns).append(" FROM ").append(from);
    return s + where;
  };
  // Plates come before drivers here and in the binding below, which must keep the same order. Both
  // calls must precede the first use of sql(), which appends the finished condition.
  inList("f.plate", query.plates);
  inList("f.driver", query.drivers);
  SqliteDb& db = ledger_.database();
  const auto bound = [&](Statement q) {
    // Times are compared as text. Open ends use "0000" and "9999", which sort before and after the
    // times of the years between.
    q.bind(1, query.from ? ledgerTimeText(*query.from) : std::string("0000"));
    q.bind(2, query.to ? ledgerTimeText(*query.to) : std::string("9999"));
    int at = 3;
    for (const std::string& p : query.plates) q.bind(at++, p);
    for (const std::string& d : query.drivers) q.bind(at++, d);
    return q;
  };

  // Counted first through the index of start times: a year's trips are a
  // few hundred bytes each, and a vector growing by doubling would move
  // them all again and again. Where the period holds a good part of the
  // ledger, the table is read in its own order, not through that index (a
  // seek per trip): a year of a fleet reads in half the time.
  std::int64_t count = 0, files = 0;
  if (Statement c = bound(db.prepare(sql("count(*)", "ks_files f"))); c.step()) count = c.integer(0);
  // The highest id stands for the size of the table. With 1000 files, 251 trips are read in table
  // order and 250 by way of the index. No order is requested, so the order of the result depends
  // on that choice.
  if (Statement m = db.prepare("SELECT max(id) FROM ks_files"); m.step()) files = m.integer(0);
  Statement q = bound(db.prepare(
      sql("f.name, f.folder, f.plate, f.driver, coalesce(f.trip_start, f.first_record), a.ks_file_id,"
          " a.vehicle_type, a.seconds, a.moving_seconds, a.speed_sum, a.distance_km, a.max_speed, a.first_total_km,"
          " a.last_total_km, a.counts, a.status_seconds, f.id",
          count * 4 > files ? "ks_files f NOT INDEXED LEFT JOIN ks_analyses a ON a.ks_file_id = f.id"
                            : "ks_files f LEFT JOIN ks_analyses a ON a.ks_file_id = f.id")));
  std::vector<analysis::PeriodTrip> trips;
  trips.reserve(static_cast<std::size_t>(count));
  while (q.step()) {
    analysis::PeriodTrip& t = trips.emplace_back();
    t.ksFileId = q.integer(16);
    t.ksFileName = q.text(0);
    t.resultFolder = q.text(1);
    t.plate = q.text(2);
    t.driverCode = q.text(3);
    // A start that does not parse leaves the default time, and the trip stays in the list.
    t.start = parseLedgerTime(q.textView(4)).value_or(DateTime{});
    // The joined id is NULL exactly where no analysis row exists; the file's own id is taken from
    // column 16.
    t.analysed = !q.isNull(5);
    if (t.analysed) {
      t.vehicleTypeCode = q.text(6);
      t.seconds = q.integer(7);
      t.movingSeconds = q.integer(8);
      t.speedSum = q.integer(9);
      t.distanceKm = q.real(10);
      t.maxSpeed = static_cast<int>(q.integer(11));
      if (!q.isNull(12)) {
        t.firstTotalKm = q.integer(12);
        t.lastTotalKm = q.integer(13);
      }
      readNumbers(q.textView(14), t.counts);
      readNumbers(q.textView(15), t.statusSeconds);
    }
  }
  return trips;
}

}  // namespace vorn::ledger

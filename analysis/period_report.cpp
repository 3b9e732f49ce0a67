/*
 * Sorts a fleet's trips by plate and start, ranks the drivers month by month, then adds up the
 * totals and walks each vehicle's trips for recording gaps, days without a trip and recorder
 * faults. The sort has to come first, since the walk takes equal plates as one unbroken block and
 * compares each trip with the one before it. The ranking has to run before the trips ahead of the
 * period are dropped, as they supply the earlier ranks. PeriodFigures is the accumulator behind
 * the totals, the rows and the ranking alike.
 */
#include "analysis/period_report.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <tuple>

#include "analysis/driving_report.h"
#include "ks/ks_file.h"

namespace vorn::analysis {

namespace {

// The records' total-distance field counts modulo its width.
constexpr std::int64_t kTotalKmWrap = 10'000'000;

DateTime midnightOf(DateTime t) { return DateTime{dayNumber(t) * kCentisPerDay}; }

// Months are numbered without a break, so the month before is one less even across a year's end:
// December 2023 is 2023 * 12 + 11 = 24,287 and January 2024 is 24,288.
int monthIndex(DateTime t) {
  const CivilTime c = toCivil(t);
  return c.year * 12 + (c.month - 1);
}

std::string faultReason(const std::string& folder) {
  // A folder that no column names serves as its own reason, so the report still shows where the
  // file lay.
  for (const FolderColumn& c : folderColumns())
    if (c.folder == folder) return c.reason;
  return folder;
}

bool hasFaultSeconds(const StatusSeconds& s) {
  for (std::size_t i = 1; i < s.size(); ++i)  // kStatusCodes[0] is "00", no fault
    if (s[i] > 0) return true;
  return false;
}

// Each entry must have a rate, because per100km() is read unchecked; trainingRanks sees to that.
// Rates 5, 5 and 3 get ranks 1, 1 and 3: a tie takes over the rank above it, and the next rank
// counts the places passed.
void rankMonth(std::vector<TrainingRank>& month) {
  std::stable_sort(month.begin(), month.end(), [](const TrainingRank& a, const TrainingRank& b) {
    const double ra = *a.figures.per100km(), rb = *b.figures.per100km();
    return ra != rb ? ra > rb : a.driverCode < b.driverCode;
  });
  for (std::size_t i = 0; i < month.size(); ++i)
    month[i].rank = i > 0 && *month[i].figures.per100km() == *month[i - 1].figures.per100km()
                        ? month[i - 1].rank
                        : static_cast<int>(i) + 1;
}

std::optional<Behaviour> leadingBehaviour(const BehaviourCounts& counts) {
  std::optional<Behaviour> leading;
  // The strict comparison keeps the earlier behaviour on a tie: counts 2, 5, 5 give the second.
  // Without events there is none.
  for (Behaviour b : kBehaviours)
    if (counts[index(b)] > 0 && (!leading || counts[index(b)] > counts[index(*leading)])) leading = b;
  return leading;
}

// The drivers of each month with at least the minimum distance, ranked, with their rank of the month before.
std::vector<TrainingRank> trainingRanks(const std::vector<PeriodTrip>& trips, const PeriodSettings& settings,
                                        std::optional<int> firstMonth) {
  std::map<std::pair<int, std::string>, PeriodFigures> perMonth;
  for (const PeriodTrip& t : trips) perMonth[{monthIndex(t.start), t.driverCode}].add(t);
  std::map<int, std::vector<TrainingRank>> months;
  for (const auto& [key, figures] : perMonth) {
    // The second test matters when the minimum is set to 0: a driver without distance then passes
    // the first but has no rate to rank by.
    if (figures.distanceKm < settings.minimumTrainingKm || !figures.per100km()) continue;
    TrainingRank r;
    r.year = key.first / 12;
    r.month = key.first % 12 + 1;
    r.driverCode = key.second;
    r.figures = figures;
    r.leading = leadingBehaviour(figures.counts);
    months[key.first].push_back(std::move(r));
  }
  std::vector<TrainingRank> out;
  // The map runs in ascending months, so the month before is already ranked when it is looked up.
  // A driver who is not in it is left without a previous rank.
  for (auto& [month, ranks] : months) {
    rankMonth(ranks);
    const auto before = months.find(month - 1);
    for (TrainingRank& r : ranks) {
      if (before != months.end())
        for (const TrainingRank& p : before->second)
          if (p.driverCode == r.driverCode) r.previousMonthRank = p.rank;
    }
  }
  // Cut only here, once the earlier months have handed on their ranks.
  for (auto& [month, ranks] : months)
    if (!firstMonth || month >= *firstMonth) out.insert(out.end(), ranks.begin(), ranks.end());
  return out;
}

}  // namespace

long long PeriodFigures::totalEvents() const {
  long long n = 0;
  for (long long c : counts) n += c;
  return n;
}

std::optional<double> PeriodFigures::per100km() const {
  // Without distance there is no rate, which callers must tell apart from a rate of 0. Otherwise 6
  // events in 240 km give 2.5.
  if (distanceKm <= 0) return std::nullopt;
  return totalEvents() * 100.0 / distanceKm;
}

void PeriodFigures::add(const PeriodTrip& t) {
  ++trips;
  seconds += t.seconds;
  movingSeconds += t.movingSeconds;
  speedSum += t.speedSum;
  distanceKm += t.distanceKm;
  maxSpeed = std::max(maxSpeed, t.maxSpeed);
  for (std::size_t i = 0; i < counts.size(); ++i) counts[i] += t.counts[i];
}

namespace {

// In plate, start and name order. Sorted through their places and then
// moved into them along the permutation's cycles: a trip is a few hundred
// bytes, and a year's sort would otherwise move each of them many times.
void sortByVehicleAndStart(std::vector<PeriodTrip>& trips) {
  std::vector<std::size_t> order(trips.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // The file name comes last so that trips of one plate with the same start do not depend on the
  // order they arrived in.
  std::sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
    const PeriodTrip& a = trips[i];
    const PeriodTrip& b = trips[j];
    return std::tie(a.plate, a.start.centis, a.ksFileName) < std::tie(b.plate, b.start.centis, b.ksFileName);
  });
  // order[j]: the trip that belongs at j.
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == i) continue;
    // Lifting one trip out leaves a hole that the rest of its cycle fills. With order {2, 0, 1},
    // trip 2 moves to place 0, trip 1 to place 2, and the lifted trip 0 goes into place 1. Places
    // done are marked order[j] = j, so the outer loop passes them by.
    PeriodTrip first = std::move(trips[i]);
    std::size_t j = i;
    while (order[j] != i) {
      const std::size_t from = order[j];
      trips[j] = std::move(trips[from]);
      order[j] = j;
      j = from;
    }
    trips[j] = std::move(first);
    order[j] = j;
  }
}

}  // namespace

PeriodReport buildPeriodReport(std::vector<PeriodTrip> trips, const PeriodSettings& settings,
                               std::optional<DateTime> from, std::optional<DateTime> to) {
  PeriodReport report;
  report.from = from;
  report.to = to;
  report.settings = settings;
  sortByVehicleAndStart(trips);
  // Trips before the period only give the first month's drivers their rank of the month before.
  report.training = trainingRanks(trips, settings, from ? std::optional<int>(monthIndex(*from)) : std::nullopt);
  // remove_if keeps the remaining trips in order, which the walk below relies on.
  if (from)
    trips.erase(std::remove_if(trips.begin(), trips.end(), [&](const PeriodTrip& t) { return t.start < *from; }),
                trips.end());

  // Being ordered maps, they give the report its rows sorted by plate and by driver code.
  std::map<std::string, PeriodFigures> vehicles, drivers;
  for (const PeriodTrip& t : trips) {
    report.total.add(t);
    vehicles[t.plate].add(t);
    drivers[t.driverCode].add(t);
    if (!t.analysed) ++report.notAnalysed;
  }
  for (auto& [k, f] : vehicles) report.vehicles.push_back({k, f});
  for (auto& [k, f] : drivers) report.drivers.push_back({k, f});

  // Vehicle by vehicle, trips in time order.
  for (std::size_t first = 0; first < trips.size();) {
    // The block from first up to end holds one plate and at least one trip, so `days` below is not
    // empty when its first entry is read.
    std::size_t end = first;
    while (end < trips.size() && trips[end].plate == trips[first].plate) ++end;
    const std::string& plate = trips[first].plate;

    for (std::size_t i = first + 1; i < end; ++i) {
      const PeriodTrip &before = trips[i - 1], &after = trips[i];
      if (!before.lastTotalKm || !after.firstTotalKm) continue;
      // The shortest way round the counter. From 9,999,990 to 5 the difference is -9,999,985,
      // which becomes 15 km forward. From 5,000 to 4,000 it becomes 9,999,000, more than half the
      // range, and so -1,000 on the next line.
      std::int64_t moved = ((*after.firstTotalKm - *before.lastTotalKm) % kTotalKmWrap + kTotalKmWrap) % kTotalKmWrap;
      if (moved > kTotalKmWrap / 2) moved -= kTotalKmWrap;  // went back
      // With the default settings a trip of 100 km allows 2 + 0.05 * 100 = 7 km. The same
      // allowance holds in both directions, so a small step back is no replaced recorder.
      const double allowance = settings.gapAllowanceKm + settings.gapAllowanceShare * before.distanceKm;
      RecordingGap gap{GapKind::Missing, plate, before.ksFileName, after.ksFileName, *before.lastTotalKm,
                       *after.firstTotalKm, static_cast<double>(moved)};
      if (moved > allowance) {
        report.gaps.push_back(gap);
      } else if (moved < -allowance) {
        gap.kind = GapKind::RecorderReplaced;
        gap.km = 0;
        report.gaps.push_back(gap);
      }
    }

    std::map<std::int64_t, FaultDay> days;  // every driving day, faulty or not
    for (std::size_t i = first; i < end; ++i) {
      const PeriodTrip& t = trips[i];
      FaultDay& d = days[dayNumber(t.start)];
      d.plate = plate;
      d.day = midnightOf(t.start);
      for (std::size_t c = 0; c < d.statusSeconds.size(); ++c) d.statusSeconds[c] += t.statusSeconds[c];
      if (t.resultFolder != ks::resultFolderName(ks::ResultFolder::Normal)) {
        d.faultFiles.push_back({t.ksFileName, t.resultFolder, faultReason(t.resultFolder)});
        if (t.resultFolder != ks::resultFolderName(ks::ResultFolder::ShorterThanTenMinutes)) d.recorderFault = true;
      }
    }
    std::vector<bool> faulty;
    // Starting at the first driving day leaves only the days between driving days: trips on the
    // 3rd and the 6th report the 4th and the 5th.
    std::int64_t previousDay = days.begin()->first;
    for (const auto& [day, d] : days) {
      for (std::int64_t empty = previousDay + 1; empty < day; ++empty)
        report.daysWithoutTrip.push_back({plate, DateTime{empty * kCentisPerDay}});
      previousDay = day;
      FaultDay found = d;
      found.recorderFault = found.recorderFault || hasFaultSeconds(d.statusSeconds);
      // One entry per driving day in ascending order; the count below takes the latest days from
      // the end. It is noted here because `found` may be moved away on the next line.
      faulty.push_back(found.recorderFault);
      if (found.recorderFault || !found.faultFiles.empty()) report.faultDays.push_back(std::move(found));
    }
    // These are driving days, not calendar days. A vehicle with only 4 of them is judged on those
    // 4 even when 7 are set, and the minimum keeps the iterator inside the vector.
    const std::size_t recent = std::min<std::size_t>(faulty.size(), static_cast<std::size_t>(settings.recentDrivingDays));
    const int faultDays = static_cast<int>(std::count(faulty.end() - static_cast<std::ptrdiff_t>(recent), faulty.end(), true));
    if (faultDays >= settings.faultDaysForCheck) report.toCheck.push_back({plate, faultDays, static_cast<int>(recent)});
    first = end;
  }
  return report;
}

}  // namespace vorn::analysis

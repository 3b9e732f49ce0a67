#include "analysis/driving_report.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "ks/classification.h"
#include "ks/ks_file.h"

namespace vorn::analysis {

long long ReportRow::totalEvents() const { return std::accumulate(counts.begin(), counts.end(), 0LL); }

std::optional<double> ReportRow::per100km() const {
  if (distanceKm <= 0) return std::nullopt;
  return static_cast<double>(totalEvents()) * 100.0 / distanceKm;
}

void ReportRow::add(const TripAnalysis& trip) {
  ++trips;
  seconds += trip.seconds;
  movingSeconds += trip.movingSeconds;
  speedSum += trip.speedSum;
  distanceKm += trip.distanceKm;
  maxSpeed = std::max(maxSpeed, trip.maxSpeed);
  ++ksFilesPerFolder[trip.resultFolder];
  for (const DrivingEvent& e : trip.events) ++counts[index(e.behaviour)];
}

std::vector<ReportRow> DrivingReport::rows(Grouping grouping, bool perDay) const {
  using Key = std::tuple<std::string, std::int64_t>;
  std::map<Key, ReportRow> rows;
  for (const TripAnalysis& t : trips_) {
    const std::string& who = grouping == Grouping::Vehicle ? t.plate : t.driverCode;
    const Key key{who, perDay ? t.day.centis : 0};
    auto [it, added] = rows.try_emplace(key);
    ReportRow& row = it->second;
    if (added) {
      if (grouping == Grouping::Vehicle) {
        row.plate = t.plate;
        row.vehicleClassName = std::string(vehicleClassName(t.vehicleClass));
      } else {
        row.driverCode = t.driverCode;
        row.driverName = t.driverName;
      }
      if (perDay) row.day = t.day;
    }
    row.add(t);
  }
  std::vector<ReportRow> out;
  out.reserve(rows.size());
  for (auto& [key, row] : rows) out.push_back(std::move(row));
  return out;
}

ReportRow DrivingReport::total() const {
  ReportRow row;
  for (const TripAnalysis& t : trips_) row.add(t);
  return row;
}

std::vector<ReportRow> DrivingReport::highestRates(std::size_t count) const {
  std::vector<ReportRow> drivers = rows(Grouping::Driver, false);
  std::erase_if(drivers, [&](const ReportRow& r) { return !r.per100km() || r.distanceKm < options_.rankingMinKm; });
  // Equal rates keep the driver-code order.
  std::stable_sort(drivers.begin(), drivers.end(),
                   [](const ReportRow& a, const ReportRow& b) { return *a.per100km() > *b.per100km(); });
  if (drivers.size() > count) drivers.resize(count);
  return drivers;
}

std::vector<ReportRow> DrivingReport::unrankedDrivers() const {
  std::vector<ReportRow> drivers = rows(Grouping::Driver, false);
  std::erase_if(drivers, [&](const ReportRow& r) { return r.per100km() && r.distanceKm >= options_.rankingMinKm; });
  return drivers;
}

std::map<std::string, int> DrivingReport::driverRanks() const {
  std::map<std::string, int> ranks;
  int rank = 0;
  for (const ReportRow& r : highestRates(static_cast<std::size_t>(-1))) ranks.emplace(r.driverCode, ++rank);
  return ranks;
}

const std::vector<FolderColumn>& folderColumns() {
  static const std::vector<FolderColumn> columns = [] {
    std::vector<FolderColumn> c;
    for (int f = 0; f < ks::kResultFolderCount; ++f) {
      const auto folder = static_cast<ks::ResultFolder>(f);
      std::string reason(ks::reasonText(folder));
      if (!reason.empty() && reason.front() == ' ') reason.erase(0, 1);
      c.push_back({std::string(ks::resultFolderName(folder)), reason});
    }
    return c;
  }();
  return columns;
}

}  // namespace vorn::analysis

#include "support/fleet_year.h"

#include <cstdio>
#include <random>
#include <string>

#include "analysis/ks_text_analysis.h"
#include "analysis/thresholds.h"
#include "ledger/ledger_analyses.h"
#include "ledger/trip_ledger.h"

namespace vorn::bench {

namespace fs = std::filesystem;

// A year of trips straight into the ledger: each vehicle drives 3..7 trips
// a day with a driver of its own or one of a shared pool, its odometer runs
// on (now and then a trip goes unrecorded), some seconds carry a status code.
std::int64_t seedFleetYear(const fs::path& ksOutputFolder, int vehicles, int days) {
  fs::create_directories(ksOutputFolder);
  auto ledger = ledger::TripLedger::open(ksOutputFolder);
  ledger::LedgerAnalyses analyses(*ledger);
  const std::int64_t thresholds = analyses.thresholdsId(analysis::defaultThresholds());
  std::mt19937_64 random(24);
  std::int64_t files = 0;
  for (int v = 0; v < vehicles; ++v) {
    const std::string plate = "서울" + std::to_string(10 + v % 90) + "가" + std::to_string(1000 + v);
    const std::string vin = "KMHJN81BP7U" + std::to_string(100000 + v);
    double odometer = 10000 + 5000.0 * v;
    for (int d = 0; d < days; ++d) {
      const int trips = 3 + static_cast<int>(random() % 5);
      int minute = 6 * 60;
      for (int t = 0; t < trips; ++t) {
        const int driver = random() % 4 == 0 ? vehicles + static_cast<int>(random() % 50) : v;
        const int seconds = 600 + static_cast<int>(random() % 5400);
        const DateTime start = makeDateTime(2025, 1, 1, 0, 0, 0, 0);
        const DateTime tripStart{start.centis + d * kCentisPerDay + minute * 60 * kCentisPerSecond};
        minute += seconds / 60 + 20;
        ledger::KsFileEntry e;
        char driverCode[32];
        std::snprintf(driverCode, sizeof driverCode, "%018d", 100000 + driver);
        e.identity = ks::KsIdentity{vin, plate, driverCode};
        e.tripStart = tripStart;
        e.records.firstRecord = tripStart;
        e.records.lastRecord = DateTime{tripStart.centis + (seconds - 1) * kCentisPerSecond};
        e.records.records = static_cast<std::uint64_t>(seconds);
        const CivilTime c = toCivil(tripStart);
        char name[96];
        std::snprintf(name, sizeof name, "%04d%02d%02d-%s-S-%02d-%s.txt", c.year, c.month, c.day, plate.c_str(), t + 1,
                      driverCode + 11);
        e.name = name;
        e.size = 79 + 68 * static_cast<std::uint64_t>(seconds) + 2;
        e.daySequence = static_cast<std::uint32_t>(t + 1);

        analysis::KsTextAnalysis a;
        a.trip.vehicleTypeCode = "31";
        a.trip.seconds = seconds;
        a.trip.movingSeconds = seconds * 4 / 5;
        a.trip.speedSum = a.trip.movingSeconds * 45;
        a.trip.distanceKm = a.trip.speedSum / 3600.0;
        a.trip.maxSpeed = 60 + static_cast<int>(random() % 60);
        a.trip.start = tripStart;
        if (random() % 200 == 0) odometer += 5 + static_cast<double>(random() % 80);  // driven unrecorded
        a.firstTotalKm = static_cast<std::int64_t>(odometer);
        odometer += a.trip.distanceKm;
        a.lastTotalKm = static_cast<std::int64_t>(odometer);
        e.records.distanceKm = *a.lastTotalKm - *a.firstTotalKm;
        const int events = static_cast<int>(random() % 12);
        for (int k = 0; k < events; ++k) {
          analysis::DrivingEvent ev;
          ev.behaviour = analysis::kBehaviours[random() % analysis::kBehaviourCount];
          ev.firstPoint = random() % static_cast<std::uint64_t>(seconds);
          ev.start = DateTime{tripStart.centis + static_cast<std::int64_t>(ev.firstPoint) * kCentisPerSecond};
          ev.durationSeconds = 2 + static_cast<int>(random() % 6);
          ev.speedBefore = 40;
          ev.speedAfter = 20;
          ev.latitude = 37000000 + static_cast<std::uint32_t>(random() % 1000000);
          ev.longitude = 127000000 + static_cast<std::uint32_t>(random() % 1000000);
          a.trip.events.push_back(ev);
        }
        a.statusSeconds[0] = seconds;
        if (random() % 40 == 0) {
          const std::size_t code = 1 + random() % (analysis::kStatusCodeCount - 1);
          a.statusSeconds[code] = 30;
          a.statusSeconds[0] -= 30;
        }
        const std::int64_t id = ledger->add(e, std::nullopt);
        ledger->markMovedAway(id);  // the KS files were uploaded long ago
        analyses.store(id, thresholds, a);
        ++files;
      }
    }
  }
  ledger->commit();
  return files;
}

}  // namespace vorn::bench

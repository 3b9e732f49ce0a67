// The driving simulator: its DTG file holds exactly the simulated seconds,
// and the analysis finds every hard manoeuvre of an exactly recorded heading
// (the benchmark scores the noisy cases).
#include "tools/driving_simulator.h"

#include <gtest/gtest.h>

#include "analysis/event_detection.h"
#include "analysis/thresholds.h"
#include "analysis/trip_analysis.h"
#include "dtg/dtg_scan.h"

namespace vorn::gen {
namespace {

// Noise and glitches are switched on, yet speed and azimuth must match second by second:
// sim.seconds has to hold the values as recorded, disturbances included.
TEST(DrivingSimulator, ItsFileHoldsTheSimulatedSecondsAndItsClass) {
  SimulationOptions o;
  o.seed = 5;
  o.vehicleClass = SimulatedClass::Bus;
  o.minutes = 20;
  o.headingNoise = 2;
  o.glitchShare = 0.05;
  const Simulation sim = simulateDriving(o);
  ASSERT_GE(sim.seconds.size(), 20u * 60);
  ASSERT_FALSE(sim.manoeuvres.empty());
  const TripList trips = scanDtgBytes(simulationDtgFile(sim, o));
  ASSERT_EQ(trips.size(), 1u);
  const Trip& trip = trips[0];
  // Checked with ASSERT because the loop below indexes both lists with the same k.
  ASSERT_EQ(trip.samples.size(), sim.seconds.size());
  for (std::size_t k = 0; k < sim.seconds.size(); ++k) {
    ASSERT_EQ(trip.samples[k].Speed(), sim.seconds[k].speed) << k;
    ASSERT_EQ(trip.samples[k].Azimuth(), sim.seconds[k].azimuth) << k;
  }
  analysis::AnalysisScratch scratch;
  const analysis::TripAnalysis a = analysis::analyseTrip(trip, 2026, "x.txt", "정상", {}, scratch);
  // analyseTrip is not told the class, so it has to come back out of the trip's recorded data.
  EXPECT_EQ(a.vehicleClass, analysis::VehicleClass::Bus);
  EXPECT_EQ(a.seconds, static_cast<long long>(sim.seconds.size()));
}

TEST(DrivingSimulator, EveryHardManoeuvreOfAnExactHeadingIsFound) {
  const struct {
    SimulatedClass sim;
    analysis::VehicleClass vc;
  } classes[] = {{SimulatedClass::Truck, analysis::VehicleClass::Truck},
                 {SimulatedClass::Bus, analysis::VehicleClass::Bus},
                 {SimulatedClass::Taxi, analysis::VehicleClass::TaxiOther}};
  for (const auto& c : classes) {
    SimulationOptions o;
    o.seed = 11;
    o.vehicleClass = c.sim;
    o.minutes = 90;
    const Simulation sim = simulateDriving(o);
    analysis::DetectionSeconds seconds;
    // Each simulated second is added, in order and without gaps, so that an event's firstPoint
    // counts on the same scale as a manoeuvre's first and last.
    for (const SimulatedSecond& s : sim.seconds) seconds.add(s.speed, s.brake, s.azimuth);
    const auto events = analysis::detectEvents(seconds, analysis::defaultThresholds()[c.vc]);
    for (const TrueManoeuvre& m : sim.manoeuvres) {
      // Only hard manoeuvres have to be found. Events that match no manoeuvre do not fail this
      // test either.
      if (!m.hard) continue;
      bool found = false;
      for (const auto& e : events) {
        const long first = static_cast<long>(e.firstPoint), last = first + e.durationSeconds;
        // The two spans must overlap, with one second of slack at each end. For a manoeuvre from
        // 100 to 104, an event starting at 105 still counts and one starting at 106 does not. The
        // kind of event is not compared, but speeding is left out, since it can overlap a
        // manoeuvre without having detected it.
        found = found || (first <= m.last + 1 && last >= m.first - 1 && e.behaviour != analysis::Behaviour::Speeding);
      }
      EXPECT_TRUE(found) << manoeuvreName(m.kind) << " at " << m.first << ", class " << static_cast<int>(c.sim);
    }
  }
}

}  // namespace
}  // namespace vorn::gen

// Scores the risky-driving analysis against simulated driving whose
// manoeuvres are known: per vehicle class, the share of reported events at
// no true manoeuvre of their kind (target: at most 10%) and the share of
// hard manoeuvres found (target: at least 80%), with the heading recorded
// with 3 degrees of jitter (the spread of a jitter evenly within ±3°:
// standard deviation 1.7°) and a one-second jump in 2% of moving seconds.
// For comparison it prints the exact heading and a jitter of standard
// deviation 3° (most readings within ±6°), which has no target.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/event_detection.h"
#include "analysis/thresholds.h"
#include "tools/driving_simulator.h"

namespace {

using vorn::analysis::Behaviour;
using vorn::gen::ManoeuvreKind;

// The true manoeuvres an event of `b` may stand for.
bool standsFor(Behaviour b, ManoeuvreKind k) {
  using K = ManoeuvreKind;
  switch (b) {
    case Behaviour::HardStart: return k == K::Start;
    case Behaviour::HardAcceleration: return k == K::Start || k == K::Acceleration || k == K::Overtaking;
    case Behaviour::HardDeceleration: return k == K::Braking || k == K::Stop;
    case Behaviour::HardStop: return k == K::Stop;
    case Behaviour::LaneChange:
    case Behaviour::Overtaking: return k == K::LaneChange || k == K::Overtaking;
    case Behaviour::LeftTurn:
    case Behaviour::RightTurn:
    case Behaviour::UTurn: return k == K::LeftTurn || k == K::RightTurn || k == K::UTurn || k == K::Roundabout;
    default: return false;
  }
}

bool scored(Behaviour b) { return b != Behaviour::Speeding && b != Behaviour::LongSpeeding; }

struct Score {
  long events = 0, stray = 0, hard = 0, found = 0;
  // Per behaviour: events at no manoeuvre; per manoeuvre kind: hard ones missed.
  std::array<long, vorn::analysis::kBehaviourCount> strayOf{};
  std::array<long, 11> missedOf{}, hardOf{};
};

Score score(vorn::gen::SimulatedClass simClass, vorn::analysis::VehicleClass vc, double noise, double glitches) {
  Score sc;
  const vorn::analysis::Thresholds t = vorn::analysis::defaultThresholds()[vc];
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    vorn::gen::SimulationOptions o;
    o.seed = seed * 7919 + static_cast<std::uint64_t>(simClass);
    o.vehicleClass = simClass;
    o.minutes = 60;
    o.headingNoise = noise;
    o.glitchShare = glitches;
    const vorn::gen::Simulation sim = vorn::gen::simulateDriving(o);
    vorn::analysis::DetectionSeconds seconds;
    for (const auto& s : sim.seconds) seconds.add(s.speed, s.brake, s.azimuth);
    const auto events = vorn::analysis::detectEvents(seconds, t);
    // An event is at a manoeuvre when their seconds overlap, give or take a second.
    const auto overlaps = [](const vorn::analysis::DrivingEvent& e, const vorn::gen::TrueManoeuvre& m) {
      const long first = static_cast<long>(e.firstPoint), last = first + e.durationSeconds;
      return first <= m.last + 1 && last >= m.first - 1;
    };
    for (const auto& e : events) {
      if (!scored(e.behaviour)) continue;
      ++sc.events;
      bool at = false;
      for (const auto& m : sim.manoeuvres) at = at || (standsFor(e.behaviour, m.kind) && overlaps(e, m));
      if (!at) {
        ++sc.stray;
        ++sc.strayOf[vorn::analysis::index(e.behaviour)];
      }
    }
    for (const auto& m : sim.manoeuvres) {
      if (!m.hard) continue;
      ++sc.hard;
      bool found = false;
      for (const auto& e : events) found = found || (scored(e.behaviour) && standsFor(e.behaviour, m.kind) && overlaps(e, m));
      if (found) ++sc.found;
      ++sc.hardOf[static_cast<std::size_t>(m.kind)];
      if (!found) ++sc.missedOf[static_cast<std::size_t>(m.kind)];
    }
  }
  return sc;
}

}  // namespace

int main() {
  struct {
    const char* name;
    vorn::gen::SimulatedClass sim;
    vorn::analysis::VehicleClass vc;
  } classes[] = {
      {"truck", vorn::gen::SimulatedClass::Truck, vorn::analysis::VehicleClass::Truck},
      {"bus", vorn::gen::SimulatedClass::Bus, vorn::analysis::VehicleClass::Bus},
      {"taxi", vorn::gen::SimulatedClass::Taxi, vorn::analysis::VehicleClass::TaxiOther},
  };
  std::printf("simulated driving, 20 hours per class, half the manoeuvres hard\n");
  std::printf("%-6s %-26s %8s %16s %18s\n", "class", "heading", "events", "at no manoeuvre", "hard ones found");
  bool met = true;
  for (const auto& c : classes) {
    const struct {
      const char* name;
      double jitter, jumps;
      bool target;
    } headings[] = {{"exact", 0, 0, false},
                    {"jitter ±3°, 2% jumps", 3 / 1.7320508, 0.02, true},
                    {"jitter sd 3°, 2% jumps", 3, 0.02, false}};
    for (const auto& h : headings) {
      const Score s = score(c.sim, c.vc, h.jitter, h.jumps);
      const double stray = s.events ? 100.0 * s.stray / s.events : 0;
      const double found = s.hard ? 100.0 * s.found / s.hard : 100;
      std::printf("%-6s %-26s %8ld %15.1f%% %17.1f%%%s\n", c.name, h.name, s.events, stray, found,
                  h.target ? "  (target)" : "");
      if (h.target) met = met && stray <= 10 && found >= 80;
      std::string detail;
      for (vorn::analysis::Behaviour b : vorn::analysis::kBehaviours)
        if (s.strayOf[vorn::analysis::index(b)])
          detail += " " + std::string(vorn::analysis::behaviourName(b)) + " " + std::to_string(s.strayOf[vorn::analysis::index(b)]);
      for (std::size_t k = 0; k < s.missedOf.size(); ++k)
        if (s.missedOf[k])
          detail += std::string(" missed ") + vorn::gen::manoeuvreName(static_cast<ManoeuvreKind>(k)) + " " +
                    std::to_string(s.missedOf[k]) + "/" + std::to_string(s.hardOf[k]);
      if (!detail.empty()) std::printf("       at no manoeuvre / missed:%s\n", detail.c_str());
    }
  }
  std::printf("targets (jitter ±3°, jumps): at no manoeuvre <= 10%%, hard ones found >= 80%%: %s\n",
              met ? "met" : "NOT MET");
  return met ? 0 : 1;
}

#pragma once
// A driving simulator with ground truth: seconds of speed and heading made
// of known manoeuvres (starts, stops, speed changes, junction turns,
// U-turns, roundabouts, lane changes, overtaking, bends of the road), each
// driven hard or gently by the published figures of the vehicle's class,
// with the heading recorded as a satellite receiver records it (jitter of a
// few degrees, and now and then a one-second jump that comes back).
//
// The true manoeuvres are kept beside the seconds, so that what the driving
// analysis reports can be scored against what was driven.
#include <cstdint>
#include <string>
#include <vector>

namespace vorn::gen {

enum class SimulatedClass { Truck, Bus, Taxi };

enum class ManoeuvreKind {
  Start,         // from standing
  Acceleration,  // speeding up while driving
  Braking,       // slowing down while driving, not to a stop
  Stop,          // slowing to a stop
  LeftTurn,      // a junction turn of about 90 degrees
  RightTurn,
  UTurn,
  Roundabout,    // circling a roundabout, 270 to 360 degrees one way
  LaneChange,
  Overtaking,    // a lane change while speeding up
  Bend,          // a bend of the road: no manoeuvre, the heading changes slowly
};
const char* manoeuvreName(ManoeuvreKind kind);

struct TrueManoeuvre {
  ManoeuvreKind kind = ManoeuvreKind::Start;
  int first = 0, last = 0;  // its first and last second
  bool hard = false;        // driven past the class's published figures
};

struct SimulatedSecond {
  std::uint8_t speed = 0;      // km/h
  std::uint16_t azimuth = 0;   // as recorded: 0..359
  bool brake = false;
};

struct SimulationOptions {
  std::uint64_t seed = 1;
  SimulatedClass vehicleClass = SimulatedClass::Truck;
  int minutes = 60;
  double headingNoise = 0;   // standard deviation of the recorded heading's jitter, degrees
  double glitchShare = 0;    // share of moving seconds whose heading jumps for that second
  double hardShare = 0.5;    // share of manoeuvres driven hard
};

struct Simulation {
  std::vector<SimulatedSecond> seconds;
  std::vector<TrueManoeuvre> manoeuvres;
};

Simulation simulateDriving(const SimulationOptions& options);

// The manoeuvres as CSV lines: "kind,first,last,hard" with a header line.
std::string manoeuvresCsv(const Simulation& simulation);

// A DTG file of one trip holding the simulated seconds (see dtg_generator.h
// for the vehicle and header fields), starting at a fixed morning.
std::vector<std::uint8_t> simulationDtgFile(const Simulation& simulation, const SimulationOptions& options);

}  // namespace vorn::gen

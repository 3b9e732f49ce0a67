/*
 * Drives a simulated vehicle second by second and writes down which manoeuvre it was really
 * making. Driver picks manoeuvres at random and plays each into Course, which stores the true
 * speed, heading and brake, while mark() notes the seconds covered. Once the trip is complete,
 * record() turns the course into what a receiver would have stored, with rounding, jitter and
 * jumps. One random generator feeds all of this in a fixed order, so adding, removing or moving a
 * draw changes the trip a seed gives. The last functions turn the result into a CSV and a DTG
 * file.
 */
#include "tools/driving_simulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/dtg_generator.h"
#include "tools/random.h"

namespace vorn::gen {

namespace {

// What counts as hard for each class: the published figures the analysis
// is meant to follow, written out here on their own so that the simulator
// stays an independent judge of the analysis.
struct HardFigures {
  int accelerationStepHigh;  // over 20 km/h
  int startStep;
  int decelerationStep;      // the largest of the class's bands
  int stopStep;
  int laneChangeRate;        // degrees a second
  int turnSpeed, turnSeconds;
  int uTurnSpeed, uTurnSeconds;
  int cruiseMax;             // the fastest it cruises, below its assumed limit's margin
};

// The values fill HardFigures in the order of its fields, so reordering the fields silently
// changes their meaning. For a truck, 20 and 4 are the turn's speed and seconds, 15 and 8 those of
// the U-turn.
HardFigures figuresOf(SimulatedClass c) {
  switch (c) {
    case SimulatedClass::Truck: return {5, 6, 8, 8, 6, 20, 4, 15, 8, 90};
    case SimulatedClass::Bus: return {6, 8, 12, 9, 8, 25, 4, 20, 8, 105};
    case SimulatedClass::Taxi: return {8, 10, 15, 14, 10, 30, 3, 25, 6, 105};
  }
  return {};
}

// The driver's true course second by second, before the receiver records it.
class Course {
 public:
  explicit Course(Rng& rng) : rng_(rng), heading_(rng.range(0, 360)) {}
  // Also the index the next second will get; manoeuvres read it before their first second to learn
  // where they begin.
  int now() const { return static_cast<int>(speeds_.size()); }
  double speed() const { return speed_; }
  // One second at `speed`, the heading turned by `turn` degrees.
  void second(double speed, double turn, bool brake = false) {
    // The clamp lets callers overshoot in either direction, and it keeps the rounded speed within
    // the 8 bits of the record.
    speed_ = std::clamp(speed, 0.0, 140.0);
    // The heading is a running sum and is not wrapped here, so it may pass 360 or fall below 0;
    // record() brings it into range.
    heading_ += turn;
    speeds_.push_back(speed_);
    headings_.push_back(heading_);
    brakes_.push_back(brake);
  }
  void hold(int seconds) {
    // A moving vehicle wanders slightly around its heading; a standing one keeps it exactly.
    for (int k = 0; k < seconds; ++k) second(speed_, speed_ > 0 ? 0.15 * rng_.noise() : 0);
  }
  const std::vector<double>& speeds() const { return speeds_; }
  const std::vector<double>& headings() const { return headings_; }
  const std::vector<bool>& brakes() const { return brakes_; }

 private:
  Rng& rng_;
  double speed_ = 0, heading_ = 0;
  std::vector<double> speeds_, headings_;
  std::vector<bool> brakes_;
};

// Keeps references to the generator and the options, so both must outlive it. The course draws
// from the same generator.
class Driver {
 public:
  Driver(Rng& rng, const SimulationOptions& o) : rng_(rng), o_(o), f_(figuresOf(o.vehicleClass)), course_(rng) {}

  Simulation drive() {
    const int total = o_.minutes * 60;
    course_.hold(rng_.between(3, 10));
    start(rng_.range(40, f_.cruiseMax));
    // The length is checked only between manoeuvres, so one already begun is finished and the trip
    // ends somewhat after the requested minutes.
    while (course_.now() < total) {
      course_.hold(rng_.between(8, 40));
      const bool hard = rng_.chance(o_.hardShare);
      switch (rng_.between(0, 10)) {
        case 0: acceleration(hard); break;
        case 1: braking(hard); break;
        case 2:
          stop(hard);
          course_.hold(rng_.between(5, 40));
          // Sets off again at once, so that the next manoeuvre finds a moving vehicle. The start
          // draws its own hard flag, independent of the stop's.
          start(rng_.range(40, f_.cruiseMax), rng_.chance(o_.hardShare));
          break;
        case 3: turn(hard, rng_.chance(0.5)); break;
        case 4: uTurn(hard); break;
        case 5: roundabout(hard); break;
        case 6: case 7: laneChange(hard, false); break;
        case 8: laneChange(hard, true); break;
        case 9: bend(); break;
        default: course_.hold(20); break;
      }
    }
    // Every trip ends with a gentle stop, which is also entered in the truth.
    stop(false);
    course_.hold(5);
    return record();
  }

 private:
  void mark(ManoeuvreKind kind, int first, bool hard) {
    // The last second is inclusive: begun at 100 with now() at 104, a manoeuvre covers 100 to 103.
    // The maximum keeps last from falling before first when no second was added.
    truth_.push_back({kind, first, std::max(first, course_.now() - 1), hard});
  }
  // Gently to `target` km/h, `rate` km/h a second at most.
  void easeTo(double target, double rate) {
    // From 50 to 60 at rate 3 the speeds are 53, 56, 59 and 60. The target must lie within the 0
    // to 140 that the course allows and the rate must be positive, or the loop would not end.
    while (std::abs(course_.speed() - target) > 0.5) {
      const double dv = std::clamp(target - course_.speed(), -rate, rate);
      course_.second(course_.speed() + dv, 0.15 * rng_.noise(), dv < -1.5);
    }
  }

  void start(double cruise, bool hard = false) {
    const int first = course_.now();
    // The whole jump falls in the first second: a truck that draws 3 goes from 0 to 9 km/h, past
    // its step of 6. The easing after it stays at 3.5 a second or less, below the figure of every
    // class.
    if (hard) course_.second(f_.startStep + rng_.between(2, 4), 0);
    easeTo(cruise, rng_.range(2, 3.5));
    mark(ManoeuvreKind::Start, first, hard);
  }
  void acceleration(bool hard) {
    // Makes room below the cruising limit first. This happens before the first second is taken, so
    // the slowing is not counted as part of the acceleration.
    if (course_.speed() > f_.cruiseMax - 25) easeTo(course_.speed() - 25, 3);
    const int first = course_.now();
    if (hard)
      for (int k = rng_.between(1, 2); k > 0; --k) course_.second(course_.speed() + f_.accelerationStepHigh + rng_.between(2, 4), 0);
    else easeTo(course_.speed() + rng_.range(8, 20), rng_.range(1.5, 3.5));
    mark(ManoeuvreKind::Acceleration, first, hard);
  }
  void braking(bool hard) {
    // Leaves enough speed to brake without stopping: from 50 km/h, two taxi steps of 15 + 4 still
    // leave 12.
    if (course_.speed() < 50) easeTo(60, 3);
    const int first = course_.now();
    if (hard)
      for (int k = rng_.between(1, 2); k > 0; --k)
        course_.second(course_.speed() - f_.decelerationStep - rng_.between(2, 4), 0, true);
    else easeTo(course_.speed() - rng_.range(10, 25), rng_.range(1.5, 4));
    mark(ManoeuvreKind::Braking, first, hard);
    course_.hold(3);
  }
  void stop(bool hard) {
    const int first = course_.now();
    if (hard) {
      // Slows gently to just above the class's step, then loses nearly all of it in one second. A
      // truck that draws 5 and then 2 goes from 13 to 2 km/h, a drop of 11 against its figure of
      // 8.
      easeTo(f_.stopStep + rng_.between(3, 6), 3.5);
      course_.second(rng_.between(0, 3), 0, true);
    }
    easeTo(0, rng_.range(2, 4));
    mark(ManoeuvreKind::Stop, first, hard);
  }
  // A junction: slow to the turning speed, turn about 90 degrees, speed up again.
  void turn(bool hard, bool right) {
    const double cruise = course_.speed();
    const double speed = hard ? f_.turnSpeed + rng_.between(3, 10) : rng_.between(8, f_.turnSpeed - 6);
    easeTo(speed, 3);
    // Taken after the slowing, so the marked seconds hold only the turn itself; the speeding up
    // comes after mark().
    const int first = course_.now();
    // A hard truck turn takes 4 - 1 = 3 seconds, about 30 degrees a second for 90 degrees; a
    // gentle one of 9 seconds turns 10 degrees a second.
    const int seconds = hard ? f_.turnSeconds - 1 : rng_.between(f_.turnSeconds + 3, f_.turnSeconds + 7);
    // Right is positive because a compass heading grows clockwise.
    const double angle = rng_.range(80, 100) * (right ? 1 : -1);
    for (int k = 0; k < seconds; ++k) course_.second(speed, angle / seconds);
    mark(right ? ManoeuvreKind::RightTurn : ManoeuvreKind::LeftTurn, first, hard);
    easeTo(cruise, 2.5);
  }
  void uTurn(bool hard) {
    const double cruise = course_.speed();
    const double speed = hard ? f_.uTurnSpeed + rng_.between(2, 6) : rng_.between(5, 9);
    easeTo(speed, 3);
    const int first = course_.now();
    // A hard truck U-turn takes 8 - 2 = 6 seconds, about 29 degrees a second for 175 degrees. The
    // gentle time does not depend on the class.
    const int seconds = hard ? f_.uTurnSeconds - 2 : rng_.between(12, 16);
    const double angle = rng_.range(170, 180) * (rng_.chance(0.5) ? 1 : -1);
    for (int k = 0; k < seconds; ++k) course_.second(speed, angle / seconds);
    mark(ManoeuvreKind::UTurn, first, hard);
    easeTo(cruise, 2.5);
  }
  // Circling at a steady speed, a full or three-quarter turn.
  void roundabout(bool hard) {
    const double cruise = course_.speed();
    const double speed = hard ? std::max(25, f_.turnSpeed + 2) : 12;
    easeTo(speed, 3);
    const int first = course_.now();
    const double angle = rng_.range(270, 360) * (rng_.chance(0.5) ? 1 : -1);
    // Speed in metres a second over the radius gives radians a second, then degrees: 25 km/h gives
    // about 26.5.
    const double perSecond = speed / 3.6 / 15.0 * 180 / 3.14159265;  // a circle of 15 m
    // Cut to whole seconds, so the loop divides the angle by the seconds instead of using the
    // rate: 300 degrees at 26.5 take 11 seconds of about 27.3 each, and the full angle is still
    // turned.
    const int seconds = static_cast<int>(std::abs(angle) / perSecond);
    for (int k = 0; k < seconds; ++k) course_.second(speed, angle / seconds);
    mark(ManoeuvreKind::Roundabout, first, hard && speed >= f_.turnSpeed);
    easeTo(cruise, 2.5);
  }
  // Out to the next lane and straight again: hard swings out at the
  // class's rate or more and holds two seconds; gentle drifts over four.
  void laneChange(bool hard, bool overtaking) {
    if (course_.speed() < 45) easeTo(rng_.range(50, f_.cruiseMax - 15), 3);
    const int first = course_.now();
    const double side = rng_.chance(0.5) ? 1 : -1;
    const double accel = overtaking ? rng_.between(3, 5) : 0;
    // Each step turns to the chosen side and, when overtaking, also adds the same speed gain.
    const auto go = [&](double turn) { course_.second(course_.speed() + accel, side * turn); };
    if (hard) {
      // The four turns add up to zero, so the vehicle ends on its old heading. A truck that draws
      // 3 has a peak of 9 and turns 9, 0, -5.4 and -3.6 degrees.
      const double peak = f_.laneChangeRate + rng_.range(2, 5);
      go(peak);
      go(0);
      go(-peak * 0.6);
      go(-peak * 0.4);
    } else {
      const double peak = rng_.range(2, 4);
      go(peak / 2);
      go(peak / 2);
      go(0);
      go(-peak / 2);
      go(-peak / 2);
    }
    mark(overtaking ? ManoeuvreKind::Overtaking : ManoeuvreKind::LaneChange, first, hard);
    course_.hold(3);
  }
  void bend() {
    const int first = course_.now();
    // At the sharpest, 70 degrees in 15 seconds, the heading turns under 5 degrees a second, below
    // the lane-change rate of every class.
    const int seconds = rng_.between(15, 40);
    const double angle = rng_.range(20, 70) * (rng_.chance(0.5) ? 1 : -1);
    for (int k = 0; k < seconds; ++k) course_.second(course_.speed(), angle / seconds);
    mark(ManoeuvreKind::Bend, first, false);
  }

  // The receiver's record: the heading rounded, with jitter and glitches
  // while moving (standing still, it keeps the last one).
  Simulation record() {
    Simulation s;
    s.manoeuvres = truth_;
    const auto& speeds = course_.speeds();
    const auto& headings = course_.headings();
    // Lives outside the loop so that a standing vehicle repeats the last heading recorded while
    // moving. The first second sets it even at a standstill.
    int recorded = 0;
    for (std::size_t k = 0; k < speeds.size(); ++k) {
      SimulatedSecond second;
      second.speed = static_cast<std::uint8_t>(std::lround(speeds[k]));
      second.brake = course_.brakes()[k];
      if (second.speed > 0 || k == 0) {
        double h = headings[k] + o_.headingNoise * rng_.noise();
        // The jump is added to this second's value only, not to the course, so the next second
        // returns to the true heading.
        if (second.speed > 0 && rng_.chance(o_.glitchShare)) h += rng_.range(20, 90) * (rng_.chance(0.5) ? 1 : -1);
        recorded = static_cast<int>(std::lround(h));
      }
      // The remainder of a negative number is negative in C++, hence the added turn: -30 becomes
      // 330, and 725 becomes 5.
      second.azimuth = static_cast<std::uint16_t>(((recorded % 360) + 360) % 360);
      s.seconds.push_back(second);
    }
    return s;
  }

  Rng& rng_;
  const SimulationOptions& o_;
  HardFigures f_;
  Course course_;
  std::vector<TrueManoeuvre> truth_;
};

}  // namespace

const char* manoeuvreName(ManoeuvreKind kind) {
  switch (kind) {
    case ManoeuvreKind::Start: return "start";
    case ManoeuvreKind::Acceleration: return "acceleration";
    case ManoeuvreKind::Braking: return "braking";
    case ManoeuvreKind::Stop: return "stop";
    case ManoeuvreKind::LeftTurn: return "left turn";
    case ManoeuvreKind::RightTurn: return "right turn";
    case ManoeuvreKind::UTurn: return "U-turn";
    case ManoeuvreKind::Roundabout: return "roundabout";
    case ManoeuvreKind::LaneChange: return "lane change";
    case ManoeuvreKind::Overtaking: return "overtaking";
    case ManoeuvreKind::Bend: return "bend";
  }
  return "";
}

Simulation simulateDriving(const SimulationOptions& options) {
  Rng rng(options.seed);
  Driver driver(rng, options);
  return driver.drive();
}

std::string manoeuvresCsv(const Simulation& simulation) {
  std::string csv = "kind,first,last,hard\n";
  for (const TrueManoeuvre& m : simulation.manoeuvres) {
    char line[96];
    std::snprintf(line, sizeof line, "%s,%d,%d,%d\n", manoeuvreName(m.kind), m.first, m.last, m.hard ? 1 : 0);
    csv += line;
  }
  return csv;
}

// Takes the options the simulation was made with: their class picks the vehicle type and their
// seed goes to the file generator, so other options would label the trip as another vehicle.
std::vector<std::uint8_t> simulationDtgFile(const Simulation& simulation, const SimulationOptions& options) {
  std::vector<RecordedSecond> seconds;
  seconds.reserve(simulation.seconds.size());
  for (const SimulatedSecond& s : simulation.seconds) seconds.push_back({s.speed, s.azimuth, s.brake});
  // Vehicle-type codes: 11 (bus), 31 (truck), 21 (taxi); see the KS header's table.
  const std::uint8_t typeIndex = options.vehicleClass == SimulatedClass::Bus ? 0
                                 : options.vehicleClass == SimulatedClass::Truck ? 9
                                                                                 : 7;
  return dtgFileOfSeconds(options.seed, typeIndex, seconds);
}

}  // namespace vorn::gen

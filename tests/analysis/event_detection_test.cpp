// The eleven behaviours found in small made-up drives: each drive holds one
// behaviour exactly at its threshold, and the same drive just below it holds
// none, for every vehicle class's defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "analysis/event_detection.h"

namespace vorn::analysis {
namespace {

// A drive second by second: speed and heading.
class Drive {
 public:
  Drive(int speed, int heading) { add(speed, heading); }
  Drive& hold(int seconds) {
    for (int k = 0; k < seconds; ++k) add(last().speed, last().azimuth);
    return *this;
  }
  Drive& step(int delta) {
    add(last().speed + delta, last().azimuth);
    return *this;
  }
  // Turns by `degrees` in `seconds` equal steps (the remainder in the first), at the same speed.
  Drive& turn(int degrees, int seconds, int speedStepInMiddle = 0) {
    const int each = degrees / seconds;
    int heading = last().azimuth + degrees - each * (seconds - 1);
    for (int k = 0; k < seconds; ++k) {
      const int speed = last().speed + (k == seconds / 2 ? speedStepInMiddle : 0);
      add(speed, ((heading % 360) + 360) % 360);
      heading += each;
    }
    return *this;
  }
  // One second at the same speed heading `offset` degrees from the last
  // second before the swing, `speedStep` faster.
  Drive& swing(std::initializer_list<int> offsets, int speedStep = 0) {
    const int base = last().azimuth;
    for (int o : offsets) add(last().speed + speedStep, ((base + o) % 360 + 360) % 360);
    return *this;
  }
  // The next second `seconds` later (a gap in the recording), unchanged.
  Drive& gap(int seconds) {
    gapBefore_ += seconds - 1;
    return hold(1);
  }
  const std::vector<SeriesPoint>& points() const { return points_; }

 private:
  const SeriesPoint& last() const { return points_.back(); }
  void add(int speed, int heading) {
    SeriesPoint p;
    p.time = DateTime{makeDateTime(2014, 3, 25, 9, 30, 0, 0).centis +
                      static_cast<std::int64_t>(points_.size() + gapBefore_) * kCentisPerSecond};
    p.speed = static_cast<std::uint8_t>(speed);
    p.azimuth = static_cast<std::uint16_t>(heading);
    points_.push_back(p);
  }
  std::vector<SeriesPoint> points_;
  std::size_t gapBefore_ = 0;
};

std::vector<Behaviour> found(const Drive& d, const Thresholds& t) {
  std::vector<Behaviour> b;
  for (const DrivingEvent& e : detectEvents(d.points(), t)) b.push_back(e.behaviour);
  std::sort(b.begin(), b.end());
  return b;
}

std::string names(const std::vector<Behaviour>& bs) {
  std::string s = "{";
  for (Behaviour b : bs) s += std::string(behaviourName(b)) + " ";
  return s + "}";
}

int whole(double v) { return static_cast<int>(std::lround(v)); }

struct Case {
  const char* name;
  // The drive at the threshold (below = false) or just below it (below = true).
  std::function<Drive(const Thresholds&, bool below)> drive;
  // What the drive at the threshold holds; below it, what it holds then.
  std::function<std::vector<Behaviour>(const Thresholds&)> atThreshold;
  std::function<std::vector<Behaviour>(const Thresholds&)> belowThreshold;
};

std::vector<Behaviour> none(const Thresholds&) { return {}; }

const std::vector<Case>& cases() {
  using B = Behaviour;
  static const std::vector<Case> c = {
      {"speeding",
       [](const Thresholds& t, bool below) {
         return Drive(whole(t.speedLimit + t.speedingMargin) + (below ? 0 : 1), 90).hold(9);
       },
       [](const Thresholds&) { return std::vector<B>{B::Speeding}; }, none},
      {"long speeding",
       [](const Thresholds& t, bool below) {
         return Drive(whole(t.speedLimit + t.speedingMargin) + 1, 90).hold(whole(t.longSpeedingSeconds) - (below ? 2 : 1));
       },
       [](const Thresholds&) { return std::vector<B>{B::Speeding, B::LongSpeeding}; },
       [](const Thresholds&) { return std::vector<B>{B::Speeding}; }},
      {"hard acceleration, low band",
       [](const Thresholds& t, bool below) {
         const int from = whole(t.accelerationMinSpeed);
         return Drive(from, 90).hold(3).step(whole(t.accelerationStepAt(from)) - below).hold(3);
       },
       [](const Thresholds&) { return std::vector<B>{B::HardAcceleration}; }, none},
      {"hard acceleration, high band",
       [](const Thresholds& t, bool below) {
         return Drive(60, 90).hold(3).step(whole(t.accelerationStepHigh) - below).hold(3);
       },
       [](const Thresholds&) { return std::vector<B>{B::HardAcceleration}; }, none},
      {"hard start",
       [](const Thresholds& t, bool below) {
         return Drive(whole(t.startMaxSpeed), 90).hold(3).step(whole(t.startStep) - below).hold(3);
       },
       [](const Thresholds&) { return std::vector<B>{B::HardStart}; }, none},
      {"hard deceleration, middle band",
       [](const Thresholds& t, bool below) {
         const int from = whole(t.decelerationMidUpTo);
         return Drive(from, 90).hold(3).step(-whole(t.decelerationStepAt(from)) + below).hold(3);
       },
       [](const Thresholds&) { return std::vector<B>{B::HardDeceleration}; }, none},
      {"hard deceleration, high band",
       [](const Thresholds& t, bool below) {
         return Drive(90, 90).hold(3).step(-whole(t.decelerationStepHigh) + below).hold(3);
       },
       [](const Thresholds&) { return std::vector<B>{B::HardDeceleration}; }, none},
      {"hard stop",
       [](const Thresholds& t, bool below) {
         return Drive(whole(t.stopMaxEndSpeed + t.stopStep), 90).hold(3).step(-whole(t.stopStep) + below).hold(3);
       },
       [](const Thresholds&) { return std::vector<B>{B::HardStop}; }, none},
      {"left turn",
       [](const Thresholds& t, bool below) {
         return Drive(whole(t.turnMinSpeed), 180).hold(6).turn(-(whole(t.turnMinAngle) - below), 3).hold(6);
       },
       [](const Thresholds&) { return std::vector<B>{B::LeftTurn}; }, none},
      {"right turn",
       [](const Thresholds& t, bool below) {
         return Drive(whole(t.turnMinSpeed), 180).hold(6).turn(whole(t.turnMinAngle) - below, 3).hold(6);
       },
       [](const Thresholds&) { return std::vector<B>{B::RightTurn}; }, none},
      {"right turn, speed just below",
       [](const Thresholds& t, bool below) {
         return Drive(whole(t.turnMinSpeed) - below, 180).hold(6).turn(90, 3).hold(6);
       },
       [](const Thresholds&) { return std::vector<B>{B::RightTurn}; }, none},
      {"U-turn",
       [](const Thresholds& t, bool below) {
         return Drive(whole(t.uTurnMinSpeed), 0).hold(6).turn(whole(t.uTurnMinAngle) - below, 6).hold(8);
       },
       [](const Thresholds&) { return std::vector<B>{B::UTurn}; }, none},
      {"lane change",
       [](const Thresholds& t, bool below) {
         const int r = whole(t.laneChangeRate) - below;
         return Drive(whole(t.laneChangeMinSpeed), 90).hold(6).swing({r, r, r / 2, 0}).hold(6);
       },
       [](const Thresholds&) { return std::vector<B>{B::LaneChange}; }, none},
      {"lane change to the left, swing held one second only",
       [](const Thresholds& t, bool below) {
         const int r = whole(t.laneChangeRate);
         return Drive(whole(t.laneChangeMinSpeed), 90).hold(6).swing({-r, below ? 0 : -r, 0}).hold(6);
       },
       [](const Thresholds&) { return std::vector<B>{B::LaneChange}; }, none},
      {"overtaking",
       [](const Thresholds& t, bool below) {
         const int r = whole(t.laneChangeRate);
         return Drive(whole(t.laneChangeMinSpeed), 90)
             .hold(6)
             .swing({r}, whole(t.overtakingStep) - below)
             .swing({0, -r / 2, -r})
             .hold(6);
       },
       // Speeding up that hard is a 급가속 as well where its step is no larger.
       [](const Thresholds& t) {
         std::vector<B> b{B::Overtaking};
         if (t.overtakingStep >= t.accelerationStepAt(t.laneChangeMinSpeed)) b.insert(b.begin(), B::HardAcceleration);
         return b;
       },
       [](const Thresholds&) { return std::vector<B>{B::LaneChange}; }},
  };
  return c;
}

TEST(EventDetection, EachBehaviourAtItsThresholdAndNotJustBelowForEveryVehicleClass) {
  const ThresholdTable table = defaultThresholds();
  for (VehicleClass vc : kVehicleClasses) {
    const Thresholds& t = table[vc];
    for (const Case& c : cases()) {
      SCOPED_TRACE(std::string(vehicleClassKey(vc)) + ": " + c.name);
      const auto at = found(c.drive(t, false), t);
      EXPECT_EQ(at, c.atThreshold(t)) << names(at);
      const auto below = found(c.drive(t, true), t);
      EXPECT_EQ(below, c.belowThreshold(t)) << names(below);
    }
  }
}

TEST(EventDetection, SteadyDrivingWithGentleChangesHoldsNoEvent) {
  Drive d(0, 10);
  for (int k = 0; k < 20; ++k) d.step(4);  // up to 80 km/h, 4 km/h a second
  d.hold(60).turn(40, 10).hold(60).turn(-90, 30).hold(30);  // bends, not turns
  for (int k = 0; k < 16; ++k) d.step(-5);
  d.hold(10);
  for (VehicleClass vc : kVehicleClasses) EXPECT_EQ(found(d, defaultThresholds()[vc]), std::vector<Behaviour>{});
}

TEST(EventDetection, AnEventTellsWhenWhereAndHow) {
  Drive d(10, 0);
  d.hold(4).step(9).step(9).hold(4);  // 10 -> 28 in two hard steps: one 급가속 of two seconds
  std::vector<SeriesPoint> points = d.points();
  points[5].brake = true;
  points[4].latitude = 37512345;
  points[4].longitude = 127012345;
  const auto events = detectEvents(points, defaultThresholds()[VehicleClass::Truck]);
  ASSERT_EQ(events.size(), 1u);
  const DrivingEvent& e = events[0];
  EXPECT_EQ(e.behaviour, Behaviour::HardAcceleration);
  EXPECT_EQ(e.firstPoint, 4u);
  EXPECT_EQ(e.start, points[4].time);
  EXPECT_EQ(e.end, points[6].time);
  EXPECT_EQ(e.durationSeconds, 2);
  EXPECT_EQ(e.speedBefore, 10);
  EXPECT_EQ(e.speedAfter, 28);
  EXPECT_EQ(e.latitude, 37512345u);
  EXPECT_EQ(e.longitude, 127012345u);
  EXPECT_TRUE(e.braked);
}

TEST(EventDetection, HeadingStepsWrapAroundNorthAndIgnoreNoHeading) {
  EXPECT_EQ(headingStep(350, 10), 20);
  EXPECT_EQ(headingStep(10, 350), -20);
  EXPECT_EQ(headingStep(90, 360), 0);
  // A left turn across north: 30 -> 330 in 3 s at 30 km/h.
  const auto events = detectEvents(Drive(30, 30).hold(5).turn(-60, 3).hold(5).points(),
                                   defaultThresholds()[VehicleClass::Truck]);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].behaviour, Behaviour::LeftTurn);
  EXPECT_EQ(events[0].headingChange, -60);
}

// One manoeuvre, one event: turning on past the rule's window, or through
// a roundabout, stays one event; a heading that jumps for a second and
// comes back is no event at all.
TEST(EventDetection, OneManoeuvreIsOneEventAndAOneSecondHeadingJumpNone) {
  const Thresholds truck = defaultThresholds()[VehicleClass::Truck];
  const auto count = [&](const Drive& d) { return detectEvents(d.points(), truck).size(); };
  Drive roundabout(25, 0);
  roundabout.hold(5);
  for (int k = 0; k < 14; ++k) roundabout.turn(25, 1);  // 350 degrees at 25 km/h
  roundabout.hold(5);
  EXPECT_EQ(count(roundabout), 1u);
  const auto uTurn = detectEvents(Drive(20, 0).hold(5).turn(180, 6).hold(5).points(), truck);
  ASSERT_EQ(uTurn.size(), 1u);
  EXPECT_EQ(uTurn[0].behaviour, Behaviour::UTurn);
  EXPECT_EQ(uTurn[0].headingChange, 180);
  EXPECT_EQ(uTurn[0].durationSeconds, 6) << "the whole turn, not the rule's window";

  for (int jump : {-90, -30, 10, 60, 170}) {
    SCOPED_TRACE(jump);
    EXPECT_EQ(count(Drive(95, 100).hold(8).swing({jump, 0}).hold(8)), 0u);
  }
}

// A step of two seconds or more between records is a cut: no speed step or
// turn is counted across it.
TEST(EventDetection, NothingIsCountedAcrossAGapInTheSeconds) {
  const Thresholds truck = defaultThresholds()[VehicleClass::Truck];
  EXPECT_EQ(detectEvents(Drive(40, 0).hold(4).gap(2).step(20).hold(4).points(), truck).size(), 1u);
  EXPECT_TRUE(detectEvents(Drive(40, 0).hold(4).gap(3).hold(0).points(), truck).empty());
  Drive accelerationAcrossGap(40, 0);
  accelerationAcrossGap.hold(4);
  std::vector<SeriesPoint> points = accelerationAcrossGap.points();
  SeriesPoint later = points.back();
  later.time.centis += 3 * kCentisPerSecond;
  later.speed = 70;
  later.azimuth = 90;
  for (int k = 0; k < 5; ++k, later.time.centis += kCentisPerSecond) points.push_back(later);
  EXPECT_TRUE(detectEvents(points, truck).empty());
  // The same second twice is a cut as well.
  points[4].time = points[3].time;
  points[4].speed = 60;
  EXPECT_TRUE(detectEvents(points, truck).empty());
}

}  // namespace
}  // namespace vorn::analysis

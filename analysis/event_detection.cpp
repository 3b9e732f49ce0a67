#include "analysis/event_detection.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vorn::analysis {

namespace {

// A heading further than this past a U-turn's largest angle over the whole
// turn is a loop (a roundabout, a car park ramp): a turn, not a U-turn.
constexpr double kLoopBeyondUTurn = 20;

// Degrees a second that a turn's first and last seconds turn at least: less
// is driving straight on before or after it.
constexpr double kTurningPerSecond = 2;

// One run of seconds that follow on (DetectionSeconds::runStarts), with
// the heading as the heading rules read it.
class Run {
 public:
  Run(const DetectionSeconds& s, std::size_t begin, std::size_t end) : s_(s), begin_(begin), n_(end - begin) {
    smoothHeading();
  }
  std::size_t size() const { return n_; }
  int speed(std::size_t k) const { return s_.speed(begin_ + k); }
  int step(std::size_t k) const { return speed(k) - speed(k - 1); }  // k >= 1
  double turned(std::size_t a, std::size_t b) const { return heading_[b] - heading_[a]; }
  // Degrees turned either way from `a` to `b`: no heading change between
  // them is larger, so most windows are passed over on this alone.
  double turning(std::size_t a, std::size_t b) const { return turning_[b] - turning_[a]; }

  DrivingEvent event(Behaviour b, std::size_t first, std::size_t last, double headingChange) const {
    DrivingEvent e;
    e.behaviour = b;
    e.firstPoint = begin_ + first;
    e.lastPoint = begin_ + last;
    e.durationSeconds = static_cast<int>(last - first);
    e.speedBefore = speed(first);
    e.speedAfter = speed(last);
    e.headingChange = headingChange;
    for (std::size_t k = first; k <= last; ++k) e.braked = e.braked || s_.brake(begin_ + k);
    return e;
  }
  DrivingEvent event(Behaviour b, std::size_t first, std::size_t last) const {
    return event(b, first, last, turned(first, last));
  }

 private:
  // Each second's heading becomes the middle value of it and its two
  // neighbours (at either end of the run, of the three end seconds): a
  // one-second jump that comes back is gone, a turn keeps its shape.
  void smoothHeading() {
    heading_.resize(n_);
    turning_.resize(n_);
    const auto raw = [&](std::size_t k) { return static_cast<double>(s_.heading(begin_ + k)); };
    const auto middle = [](double a, double b, double c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); };
    for (std::size_t k = 0; k < n_; ++k) {
      if (n_ < 3) heading_[k] = raw(k);
      else {
        const std::size_t c = std::clamp<std::size_t>(k, 1, n_ - 2);
        heading_[k] = middle(raw(c - 1), raw(c), raw(c + 1));
      }
      turning_[k] = k == 0 ? 0 : turning_[k - 1] + std::abs(heading_[k] - heading_[k - 1]);
    }
  }

  const DetectionSeconds& s_;
  std::size_t begin_, n_;
  std::vector<double> heading_, turning_;
};

// 과속 and 장기과속: each run of seconds above the limit by more than the margin.
void findSpeeding(const Run& s, const Thresholds& t, std::vector<DrivingEvent>& out) {
  const double above = t.speedLimit + t.speedingMargin;
  for (std::size_t k = 0; k < s.size();) {
    if (s.speed(k) <= above) {
      ++k;
      continue;
    }
    std::size_t last = k;
    while (last + 1 < s.size() && s.speed(last + 1) > above) ++last;
    const int seconds = static_cast<int>(last - k + 1);
    DrivingEvent e = s.event(Behaviour::Speeding, k, last);
    e.durationSeconds = seconds;
    out.push_back(e);
    if (seconds >= t.longSpeedingSeconds) {
      e.behaviour = Behaviour::LongSpeeding;
      out.push_back(e);
    }
    k = last + 1;
  }
}

// 급출발 and 급가속, then 급감속 and 급정지: runs of steps, each hard enough
// for the speed band it starts from.
void findSpeedSteps(const Run& s, const Thresholds& t, std::vector<DrivingEvent>& out) {
  const auto hardStart = [&](std::size_t k) { return s.speed(k - 1) <= t.startMaxSpeed && s.step(k) >= t.startStep; };
  const auto hardAcceleration = [&](std::size_t k) {
    return s.speed(k - 1) >= t.accelerationMinSpeed && s.step(k) >= t.accelerationStepAt(s.speed(k - 1));
  };
  const auto speedingUp = [&](std::size_t k) { return hardStart(k) || hardAcceleration(k); };
  const auto slowingDown = [&](std::size_t k) {
    return s.step(k) <= -t.decelerationStepAt(s.speed(k - 1)) ||
           (s.speed(k) <= t.stopMaxEndSpeed && s.step(k) <= -t.stopStep);
  };

  for (std::size_t k = 1; k < s.size();) {
    const bool up = speedingUp(k), down = !up && slowingDown(k);
    if (!up && !down) {
      ++k;
      continue;
    }
    std::size_t last = k;
    while (last + 1 < s.size() && (up ? speedingUp(last + 1) : slowingDown(last + 1))) ++last;
    const std::size_t first = k - 1;
    Behaviour b;
    if (up) b = hardStart(k) ? Behaviour::HardStart : Behaviour::HardAcceleration;
    else if (s.speed(last) <= t.stopMaxEndSpeed) b = Behaviour::HardStop;
    else if (s.speed(last) >= t.decelerationMinEndSpeed) b = Behaviour::HardDeceleration;
    else {
      k = last + 1;  // ends between the two figures (set apart in the thresholds file)
      continue;
    }
    out.push_back(s.event(b, first, last));
    k = last + 1;
  }
}

struct Span {
  std::size_t first, last;
};

// Whole steps of a window of `seconds`.
std::size_t windowSteps(double seconds) { return static_cast<std::size_t>(std::max(0.0, std::floor(seconds))); }

// From second i, the second within `steps` where the heading is furthest
// from i's, if the heading gets at least `minAngle` away at all.
std::optional<std::size_t> furthestWithin(const Run& s, std::size_t i, std::size_t steps, double minAngle) {
  const std::size_t end = std::min(s.size() - 1, i + steps);
  if (end == i || s.turning(i, end) < minAngle) return std::nullopt;
  std::size_t peak = i;
  for (std::size_t k = i + 1; k <= end; ++k)
    if (std::abs(s.turned(i, k)) > std::abs(s.turned(i, peak))) peak = k;
  return peak;
}

// 급U턴, 급좌회전 and 급우회전. A window from a second at the rule's speed
// qualifies when the heading's furthest point within it lies in the rule's
// range of angles. Windows turning the same way that overlap or touch are
// one manoeuvre: a U-turn when a U-turn window is among them and the whole
// manoeuvre turns no further than a U-turn does, else a turn to its side.
void findTurns(const Run& s, const Thresholds& t, std::vector<Span>& taken, std::vector<DrivingEvent>& out) {
  struct Manoeuvre {
    std::size_t first = 0, last = 0;
    int side = 0;  // +1 right, -1 left; 0: none open
    bool uTurnWindow = false;
  };
  Manoeuvre open;
  std::size_t endOfLast = 0;  // the last second of the last manoeuvre closed
  bool closedAny = false;
  const auto close = [&] {
    if (open.side == 0) return;
    // The windows reach back before the turn began and may end before it
    // does: the event is the turn itself, every second turning to its side.
    while (open.first < open.last && open.side * s.turned(open.first, open.first + 1) < kTurningPerSecond) ++open.first;
    while (open.last > open.first && open.side * s.turned(open.last - 1, open.last) < kTurningPerSecond) --open.last;
    while (open.first > (closedAny ? endOfLast + 1 : 0) &&
           open.side * s.turned(open.first - 1, open.first) >= kTurningPerSecond)
      --open.first;
    while (open.last + 1 < s.size() && open.side * s.turned(open.last, open.last + 1) >= kTurningPerSecond) ++open.last;
    const double angle = s.turned(open.first, open.last);
    const bool uTurn = open.uTurnWindow && std::abs(angle) <= t.uTurnMaxAngle + kLoopBeyondUTurn;
    const Behaviour b = uTurn ? Behaviour::UTurn : open.side > 0 ? Behaviour::RightTurn : Behaviour::LeftTurn;
    out.push_back(s.event(b, open.first, open.last));
    taken.push_back({open.first, open.last});
    endOfLast = open.last;
    closedAny = true;
    open = {};
  };
  const auto consider = [&](std::size_t i, std::size_t peak, bool uTurn) {
    const int side = s.turned(i, peak) > 0 ? 1 : -1;
    if (open.side == side && i <= open.last + 1) {
      open.last = std::max(open.last, peak);
      open.uTurnWindow = open.uTurnWindow || uTurn;
      return;
    }
    if (open.side != 0 && i <= open.last) return;  // the other way within an open manoeuvre: part of it
    close();
    if (closedAny && i <= endOfLast) return;
    open = {i, peak, side, uTurn};
  };

  const std::size_t uSteps = windowSteps(t.uTurnSeconds), turnSteps = windowSteps(t.turnSeconds);
  const double minAngle = std::min(t.uTurnMinAngle, t.turnMinAngle);
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    if (s.turning(i, std::min(s.size() - 1, i + std::max(uSteps, turnSteps))) < minAngle) continue;
    if (s.speed(i) >= t.uTurnMinSpeed)
      if (const auto peak = furthestWithin(s, i, uSteps, t.uTurnMinAngle)) {
        const double angle = std::abs(s.turned(i, *peak));
        if (angle >= t.uTurnMinAngle && angle <= t.uTurnMaxAngle) consider(i, *peak, true);
      }
    if (s.speed(i) >= t.turnMinSpeed)
      if (const auto peak = furthestWithin(s, i, turnSteps, t.turnMinAngle)) {
        const double angle = std::abs(s.turned(i, *peak));
        if (angle >= t.turnMinAngle && angle <= t.turnMaxAngle) consider(i, *peak, false);
      }
  }
  close();
}

// 급진로변경 and 급앞지르기: at a second `a` at the speed, the heading swings
// to one side by the rate or more in the next second and is still out that
// far a second later; over the window from `a` the heading comes back to
// within the return angle, and every second stays at the speed. Steady speed
// makes it a 급진로변경, a step of overtakingStep or more a 급앞지르기. The
// event runs over the window and its size is the swing.
void findLaneChanges(const Run& s, const Thresholds& t, const std::vector<Span>& turns,
                     std::vector<DrivingEvent>& out) {
  const std::size_t steps = windowSteps(t.laneChangeSeconds);
  if (steps < 2) return;
  std::size_t nextTurn = 0;  // turns are in order of their first second
  for (std::size_t a = 0; a + steps < s.size();) {
    const std::size_t end = a + steps;
    while (nextTurn < turns.size() && turns[nextTurn].last < a) ++nextTurn;
    const bool onTurn = nextTurn < turns.size() && turns[nextTurn].first <= end;
    // The swing out is at most what the heading turned from the first of
    // the seconds its start is the mean of: most seconds end here, before
    // the means are taken.
    if (onTurn || s.speed(a) < t.laneChangeMinSpeed || s.turning(a >= 2 ? a - 2 : 0, a + 1) < t.laneChangeRate) {
      ++a;
      continue;
    }
    // Where the heading was: the mean of the swing's first second and the
    // two before it; where it came back to: the mean of the window's last
    // second and the two after it (as far as the run goes). Means take most
    // of the jitter out of the return test.
    const auto meanOf = [&](std::size_t from, std::size_t to) {  // seconds from..to, within the run
      to = std::min(to, s.size() - 1);
      double sum = 0;
      for (std::size_t k = from; k <= to; ++k) sum += s.turned(0, k);
      return sum / static_cast<double>(to - from + 1);
    };
    const double before = meanOf(a >= 2 ? a - 2 : 0, a);
    const double after = meanOf(end, end + 2);
    const double out1 = s.turned(0, a + 1) - before, out2 = s.turned(0, a + 2) - before;
    const double side = out1 > 0 ? 1 : -1;
    if (onTurn || s.speed(a) < t.laneChangeMinSpeed || std::abs(out1) < t.laneChangeRate ||
        side * out2 < t.laneChangeRate || std::abs(after - before) > t.laneChangeReturnAngle) {
      ++a;
      continue;
    }
    bool atSpeed = true, steady = true, speedingUp = false;
    double swing = 0;
    for (std::size_t k = a + 1; k <= end; ++k) {
      atSpeed = atSpeed && s.speed(k) >= t.laneChangeMinSpeed;
      steady = steady && std::abs(s.step(k)) <= t.laneChangeSteadySpeed;
      speedingUp = speedingUp || s.step(k) >= t.overtakingStep;
      swing = std::max(swing, side * s.turned(a, k));
    }
    if (!atSpeed || (!steady && !speedingUp)) {
      ++a;
      continue;
    }
    out.push_back(s.event(speedingUp ? Behaviour::Overtaking : Behaviour::LaneChange, a, end, side * swing));
    a = end + 1;
  }
}

void detectInRun(const Run& s, const Thresholds& t, std::vector<DrivingEvent>& events) {
  findSpeeding(s, t, events);
  findSpeedSteps(s, t, events);
  std::vector<Span> turns;
  findTurns(s, t, turns, events);
  findLaneChanges(s, t, turns, events);
}

}  // namespace

void DetectionSeconds::clear() {
  speed_.clear();
  brake_.clear();
  heading_.clear();
  runStarts_.clear();
  lastAzimuth_ = 360;
}

std::vector<DrivingEvent> detectEvents(const DetectionSeconds& seconds, const Thresholds& t) {
  std::vector<DrivingEvent> events;
  std::size_t begin = 0;
  for (std::size_t r = 0; r <= seconds.runStarts().size(); ++r) {
    const std::size_t end = r < seconds.runStarts().size() ? seconds.runStarts()[r] : seconds.size();
    if (end > begin) detectInRun(Run(seconds, begin, end), t, events);
    begin = end;
  }
  std::stable_sort(events.begin(), events.end(), [](const DrivingEvent& a, const DrivingEvent& b) {
    return a.firstPoint != b.firstPoint ? a.firstPoint < b.firstPoint : a.behaviour < b.behaviour;
  });
  return events;
}

std::vector<DrivingEvent> detectEvents(std::span<const SeriesPoint> points, const Thresholds& t) {
  DetectionSeconds seconds;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const SeriesPoint& p = points[k];
    seconds.add(p.speed, p.brake, p.azimuth, k == 0 || followsOn(points[k - 1].time, p.time));
  }
  std::vector<DrivingEvent> events = detectEvents(seconds, t);
  for (DrivingEvent& e : events) {
    e.start = points[e.firstPoint].time;
    e.end = points[e.lastPoint].time;
    e.latitude = points[e.firstPoint].latitude;
    e.longitude = points[e.firstPoint].longitude;
  }
  return events;
}

}  // namespace vorn::analysis

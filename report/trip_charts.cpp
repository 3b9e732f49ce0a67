/*
 * Turns an analysed trip and the seconds recorded for it into the data two charts draw, speed with
 * RPM over time and the track on a plane, and into the texts of the event table. Each chart starts
 * from a frame with titles, axes and still empty lines; the frame is then either given a message
 * or filled with points, markers and a hover function. An event's number is its place in the
 * trip's event list plus one, in the table and on both charts alike, so that order ties the three
 * together. The hover functions refer to the trip without owning it, so it must outlive the chart
 * data.
 */
#include "report/trip_charts.h"

#include <cmath>
#include <memory>

#include <QStringList>

#include "base/utf8_path.h"
#include "report/ui_text.h"
#include "texts/report_texts.h"

namespace vorn::report {

namespace {

using analysis::Behaviour;
using analysis::DrivingEvent;
using analysis::SeriesPoint;
using analysis::TripAnalysis;

// The cast comes before the division, so fractions of a second survive. A time before the origin
// gives a negative result.
double secondsFrom(DateTime origin, DateTime t) {
  return static_cast<double>(t.centis - origin.centis) / kCentisPerSecond;
}

// Seconds since midnight, with hundredths dropped: 08:30:15 gives 8 * 3600 + 30 * 60 + 15 = 30615.
int secondOfDay(DateTime t) {
  const CivilTime c = toCivil(t);
  return c.hour * 3600 + c.minute * 60 + c.second;
}

QString timeText(DateTime t) {
  const CivilTime c = toCivil(t);
  return QStringLiteral("%1:%2:%3")
      .arg(c.hour, 2, 10, QLatin1Char('0'))
      .arg(c.minute, 2, 10, QLatin1Char('0'))
      .arg(c.second, 2, 10, QLatin1Char('0'));
}

QString name(Behaviour b) { return QString::fromUtf8(analysis::behaviourName(b)); }

// A recorded position; zero or out of range means the receiver had none.
bool hasPosition(std::uint32_t latitude, std::uint32_t longitude) {
  // Both coordinates must be non-zero, so a fix with just one of them is dropped too. The limits
  // are 90 and 180 degrees in millionths of a degree.
  return latitude != 0 && longitude != 0 && latitude <= 90'000'000u && longitude <= 180'000'000u;
}

// The names of the events that start at series point `index`.
QString eventsAt(const TripAnalysis& trip, std::size_t index) {
  // `index` counts in the whole series, as firstPoint does, so a caller that skips points must map
  // back first. Several events may start at the same second; with none the result is empty, and
  // the hover texts then add no line.
  QStringList names;
  for (const DrivingEvent& e : trip.events)
    if (e.firstPoint == index) names << name(e.behaviour);
  return names.join(QStringLiteral(", "));
}

// What the speed chart has with or without data. speedChart() takes the lines by position, so
// speed must stay first and RPM second.
ChartData speedFrame() {
  ChartData c;
  c.title = ui(texts::report::kSpeed);
  c.leftTitle = QStringLiteral("km/h");
  c.rightTitle = QStringLiteral("RPM");
  c.xFormat = AxisFormat::Seconds;
  c.zeroBasedY = true;
  c.spanName = ui(texts::report::kBrake);
  c.spanColor = QColor(0xF2, 0x9E, 0x9E, 110);
  c.lines = {{ui(texts::report::kSpeed), QColor(0x1F, 0x5F, 0xB4), {}, false},
             {QStringLiteral("RPM"), QColor(0xB0, 0xB6, 0xC0), {}, true}};
  return c;
}

// trackChart() takes the track line from index 0 and adds xScale, which needs the points'
// latitudes.
ChartData trackFrame() {
  ChartData c;
  c.title = ui(texts::report::kTrack);
  c.leftTitle = ui(texts::report::kLatitude);
  c.bottomTitle = ui(texts::report::kLongitude);
  c.xFormat = AxisFormat::Degrees;
  c.yFormat = AxisFormat::Degrees;
  c.sameScale = true;
  c.lines = {{ui(texts::report::kTrackLine), QColor(0x1F, 0x5F, 0xB4), {}, false}};
  return c;
}

}  // namespace

// Related behaviours share a colour, and the markers of both charts take theirs from here. Black
// is left for a value outside the enumerators.
QColor behaviourColour(Behaviour b) {
  switch (b) {
    case Behaviour::Speeding:
    case Behaviour::LongSpeeding: return QColor(0xD6, 0x27, 0x28);
    case Behaviour::HardAcceleration:
    case Behaviour::HardStart: return QColor(0xE3, 0x77, 0x0B);
    case Behaviour::HardDeceleration:
    case Behaviour::HardStop: return QColor(0x94, 0x3C, 0xB4);
    case Behaviour::LaneChange:
    case Behaviour::Overtaking: return QColor(0x17, 0x8F, 0x8F);
    case Behaviour::LeftTurn:
    case Behaviour::RightTurn:
    case Behaviour::UTurn: return QColor(0x2C, 0x8C, 0x2C);
  }
  return Qt::black;
}

ChartData speedChartSaying(const QString& message) {
  ChartData c = speedFrame();
  c.message = message;
  return c;
}

ChartData trackChartSaying(const QString& message) {
  ChartData c = trackFrame();
  c.message = message;
  return c;
}

QString seriesLoadingText() { return ui(texts::report::kReadingSeconds); }

// fromStdString() reads UTF-8, hence the path is converted to that first. A problem outside the
// enumerators yields the bare path.
QString seriesProblemText(analysis::SeriesProblem problem, const std::filesystem::path& file) {
  const QString path = QString::fromStdString(pathUtf8(file));
  switch (problem) {
    case analysis::SeriesProblem::FileGone:
      return ui(texts::report::kDtgFileGone).arg(path);
    case analysis::SeriesProblem::FileUnreadable:
      return ui(texts::report::kDtgFileUnreadable).arg(path);
    case analysis::SeriesProblem::FileChanged:
      return ui(texts::report::kDtgFileChanged).arg(path);
  }
  return path;
}

// The order must match the five cells that eventTableRows() puts in a row.
QStringList eventTableHeadings() {
  return {ui(texts::report::kNumber), ui(texts::report::kTime), ui(texts::report::kBehaviour), ui(texts::report::kSpeedKmh),
          ui(texts::report::kSize)};
}

// No event is left out, so row n always holds event n + 1, the number its markers bear.
std::vector<QStringList> eventTableRows(const TripAnalysis& trip) {
  std::vector<QStringList> rows;
  rows.reserve(trip.events.size());
  for (std::size_t n = 0; n < trip.events.size(); ++n) {
    const DrivingEvent& e = trip.events[n];
    QString size;
    switch (e.behaviour) {
      case Behaviour::Speeding:
      // The first second counts as well: a durationSeconds of 4 is shown as 5.
      case Behaviour::LongSpeeding: size = ui(texts::report::kSeconds).arg(e.durationSeconds + 1); break;
      case Behaviour::HardAcceleration:
      case Behaviour::HardStart:
      case Behaviour::HardDeceleration:
      case Behaviour::HardStop:
        // Only the plus is added by hand, as a negative number brings its own sign: 40 to 62 gives
        // "+22 km/h", 60 to 45 gives "-15 km/h", and no change gives "+0 km/h".
        size = QStringLiteral("%1%2 km/h").arg(e.speedAfter >= e.speedBefore ? "+" : "").arg(e.speedAfter - e.speedBefore);
        break;
      case Behaviour::LaneChange:
      case Behaviour::Overtaking:
      case Behaviour::LeftTurn:
      case Behaviour::RightTurn:
      // Rounds to whole degrees, halves away from zero: 87.5 becomes 88 and -87.5 becomes -88.
      case Behaviour::UTurn: size = QStringLiteral("%1°").arg(std::lround(e.headingChange)); break;
    }
    rows.push_back({QString::number(n + 1), timeText(e.start), name(e.behaviour),
                    QStringLiteral("%1→%2").arg(e.speedBefore).arg(e.speedAfter), size});
  }
  return rows;
}

ChartData speedChart(const TripAnalysis& trip, TripSeries series) {
  ChartData c = speedFrame();
  // Returns before the lines are moved out, so a chart without seconds keeps its named, empty
  // lines.
  if (!series || series->empty()) return c;
  ChartLine speed = std::move(c.lines[0]);
  ChartLine rpm = std::move(c.lines[1]);
  const std::vector<SeriesPoint>& s = *series;
  const DateTime origin = s.front().time;
  // The x values count from the first recorded second; this gives the clock time at x = 0.
  c.timeOrigin = secondOfDay(origin);
  speed.points.reserve(s.size());
  rpm.points.reserve(s.size());
  // Every series point gets one point on both lines, none skipped, because describePoint uses the
  // point's index directly as the series index.
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double x = secondsFrom(origin, s[i].time);
    speed.points.emplace_back(x, s[i].speed);
    rpm.points.emplace_back(x, s[i].rpm);
    // Each braking second shades up to the next second.
    if (s[i].brake) {
      // Braking at neighbouring points stretches the open span instead of starting another: brakes
      // at x = 10, 11 and 12 give one span from 10 to 13.
      if (!c.spans.empty() && i > 0 && s[i - 1].brake)
        c.spans.back().to = x + 1;
      else
        c.spans.push_back({x, x + 1});
    }
  }
  for (std::size_t n = 0; n < trip.events.size(); ++n) {
    const DrivingEvent& e = trip.events[n];
    // An event starting beyond the seconds read has no point to sit on. It is skipped, but the
    // later ones keep their numbers, since those come from n.
    if (e.firstPoint >= s.size()) continue;
    c.markers.push_back({QPointF(secondsFrom(origin, s[e.firstPoint].time), s[e.firstPoint].speed),
                         name(e.behaviour), behaviourColour(e.behaviour), static_cast<int>(n + 1)});
  }
  c.lines = {std::move(speed), std::move(rpm)};
  // The series is captured by value, which shares its ownership and keeps the seconds alive as
  // long as the chart data; the trip is held by reference only.
  c.describePoint = [&trip, series](std::size_t i) {
    const SeriesPoint& p = (*series)[i];
    QString text = ui(texts::report::kSpeedHover).arg(timeText(p.time)).arg(p.speed).arg(p.rpm);
    if (p.brake) text += ui(texts::report::kBrakeHoverLine);
    const QString events = eventsAt(trip, i);
    if (!events.isEmpty()) text += QLatin1Char('\n') + events;
    return text;
  };
  return c;
}

ChartData trackChart(const TripAnalysis& trip, TripSeries series, std::optional<std::pair<double, double>> span) {
  ChartData c = trackFrame();
  ChartLine track = std::move(c.lines[0]);
  // An empty series stands in for a missing one, so the code below and the hover function can
  // dereference it unchecked.
  if (!series) series = std::make_shared<const std::vector<SeriesPoint>>();
  // Which series point each track point is, for the hover text.
  auto seriesIndex = std::make_shared<std::vector<std::size_t>>();
  double latitudeSum = 0;
  for (std::size_t i = 0; i < series->size(); ++i) {
    const SeriesPoint& p = (*series)[i];
    if (!hasPosition(p.latitude, p.longitude)) continue;
    track.points.emplace_back(analysis::degrees(p.longitude), analysis::degrees(p.latitude));
    // Pushed together with the track point, so both vectors stay the same length. If points 0 and
    // 1 have no position, track point 0 maps to series point 2.
    seriesIndex->push_back(i);
    latitudeSum += analysis::degrees(p.latitude);
  }
  ChartLine inView{ui(texts::report::kInView), QColor(0xE3, 0x77, 0x0B), {}, false, true};
  if (span && !series->empty()) {
    // The origin is the first recorded second even if it has no position, the same zero as in
    // speedChart(), so a span in that chart's x values fits here. Both ends of the span count as
    // in view.
    const DateTime origin = series->front().time;
    for (std::size_t k = 0; k < seriesIndex->size(); ++k) {
      const double x = secondsFrom(origin, (*series)[(*seriesIndex)[k]].time);
      if (x >= span->first && x <= span->second) inView.points.push_back(track.points[k]);
    }
  }
  // A degree of longitude shrinks with the cosine of the latitude, so the mean latitude of the
  // track sets the scale: about 0.79 at 37.5 degrees. Without points there would be a division by
  // zero.
  if (!track.points.empty())
    c.xScale = std::cos(latitudeSum / static_cast<double>(track.points.size()) * 3.14159265358979323846 / 180);
  // Where the trip starts and ends, then its events by number.
  if (!track.points.empty()) {
    // These are the first and last points with a position, which may lie after the trip's first
    // second or before its last.
    c.markers.push_back({track.points.front(), ui(texts::report::kTripStart), QColor(0x33, 0x33, 0x33)});
    c.markers.push_back({track.points.back(), ui(texts::report::kTripEnd), QColor(0x33, 0x33, 0x33)});
  }
  // Events bring their own position, so their markers appear even when no seconds were read.
  for (std::size_t n = 0; n < trip.events.size(); ++n) {
    const DrivingEvent& e = trip.events[n];
    if (hasPosition(e.latitude, e.longitude))
      c.markers.push_back({QPointF(analysis::degrees(e.longitude), analysis::degrees(e.latitude)), name(e.behaviour),
                           behaviourColour(e.behaviour), static_cast<int>(n + 1)});
  }
  c.lines = {std::move(track)};
  if (span) c.lines.push_back(std::move(inView));
  c.describePoint = [&trip, series, seriesIndex](std::size_t i) {
    const std::size_t at = (*seriesIndex)[i];
    const SeriesPoint& p = (*series)[at];
    QString text = ui(texts::report::kTrackHover)
                       .arg(timeText(p.time))
                       .arg(analysis::degrees(p.latitude), 0, 'f', 6)
                       .arg(analysis::degrees(p.longitude), 0, 'f', 6)
                       .arg(p.speed);
    // Needs the series index, not the track index, because events refer to points of the full
    // series.
    const QString events = eventsAt(trip, at);
    if (!events.isEmpty()) text += QLatin1Char('\n') + events;
    return text;
  };
  return c;
}

}  // namespace vorn::report

#pragma once
// What a chart shows, independent of where it is drawn (the report window's
// chart widget and the PDF pages paint the same data): lines against a left
// and an optional right axis, shaded spans along x, and labelled markers.
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QColor>
#include <QPointF>
#include <QString>

namespace vorn::report {

struct ChartLine {
  QString name;  // shown in the legend
  QColor color;
  std::vector<QPointF> points;  // in axis units, x increasing for time charts
  bool rightAxis = false;       // measured against the right axis
  bool emphasised = false;      // drawn over the others, bolder (the stretch of a track in view)
};

// A span of x shaded over the whole plot height (the seconds the brake was on).
struct ChartSpan {
  double from = 0;
  double to = 0;
};

struct ChartMarker {
  QPointF at;     // in left-axis units
  QString label;  // short text drawn beside the marker, after its number
  QColor color;
  // The event's number in the trip's event table (1, 2, ...), which the
  // marker shows alone where its whole label does not fit; 0 for a marker
  // that is no event (a track's start and end).
  int number = 0;
  bool highlighted = false;  // the event selected in the table: drawn ringed
};

enum class AxisFormat {
  Seconds,  // x: seconds since `timeOrigin`, labelled as the time of day "hh:mm"
  Number,   // plain figures
  Degrees,  // figures in degrees with a degree sign
};

struct ChartData {
  QString title;
  QString leftTitle;   // the left axis, e.g. "속도(km/h)"
  QString rightTitle;  // empty: no right axis
  QString bottomTitle;  // below the x tick labels; empty: none
  AxisFormat xFormat = AxisFormat::Number;
  AxisFormat yFormat = AxisFormat::Number;
  int timeOrigin = 0;  // seconds since midnight of x = 0, for AxisFormat::Seconds
  // Both axes drawn to one scale (a track: a degree of longitude shortened by
  // the cosine of the latitude, so the track keeps its shape).
  bool sameScale = false;
  double xScale = 1;   // with sameScale: the ground length of one x unit against one y unit
  bool zeroBasedY = false;  // the left axis starts at 0 (speeds)
  // Of a time chart: the stretch of x in view when zoomed in; none: all of it.
  std::optional<std::pair<double, double>> xSpan;

  std::vector<ChartLine> lines;
  std::vector<ChartSpan> spans;
  QString spanName;  // the legend text of the shaded spans
  QColor spanColor;
  std::vector<ChartMarker> markers;

  // What the hover box says for the point nearest the mouse: the index of
  // that point in lines.front().points.
  std::function<QString(std::size_t)> describePoint;

  // Said in place of the plot when there are no points (the seconds being
  // read, or why they cannot be); empty: that nothing was recorded.
  QString message;

  bool empty() const { return lines.empty() || lines.front().points.empty(); }
};

}  // namespace vorn::report

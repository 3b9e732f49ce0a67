/*
 * Turns chart data into pixels and finds the point or marker under a pixel. Painting and
 * hit-testing each build a ChartGeometry from the data and a rectangle, so they agree only when
 * both are given the same rectangle. The chart goes down in layers: background, title and legend,
 * grid, spans, lines, dots, labels and last the frame. Label places are worked out from the
 * finished geometry, since they depend on where every dot lands. The hover mark is a separate
 * step, so it can be drawn over a chart painted earlier. Nothing is kept between calls.
 */
#include "report/chart_painter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include "report/ui_text.h"
#include "texts/report_texts.h"

namespace vorn::report {

namespace {

// Space around the plot in the painter's units; the side margins hold the tick figures of the y
// axes.
constexpr double kLeftMargin = 64;
constexpr double kRightMarginWithAxis = 64;
constexpr double kRightMargin = 16;
constexpr double kTopMargin = 40;     // title and legend
constexpr double kBottomMargin = 26;  // x tick labels
constexpr double kBottomTitleHeight = 16;
constexpr double kDotRadius = 5;
// A target, not a limit: niceStep rounds the step up from span / kTicks.
constexpr int kTicks = 6;

// Starts inside out, so the first add() sets both ends and a range that got no value stays
// invalid.
struct Range {
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();
  void add(double v) {
    min = std::min(min, v);
    max = std::max(max, v);
  }
  bool valid() const { return min <= max; }
};

// A step of 1, 2 or 5 times a power of ten that gives about kTicks ticks;
// for times, steps of whole minutes or hours.
double niceStep(double span, AxisFormat format) {
  // Keeps log10 below away from zero and negative numbers.
  if (span <= 0) span = 1;
  const double raw = span / kTicks;
  if (format == AxisFormat::Seconds) {
    // The first listed step no shorter than the raw one: 7200 s give 1200 raw, so a tick every
    // 1800 s. Longer spans than the list covers get 12 hours.
    for (double s : {60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0, 7200.0, 10800.0, 21600.0})
      if (s >= raw) return s;
    return 43200;
  }
  // The power of ten at or below the raw step. A span of 130 gives 21.7 raw and a power of 10; 20
  // is too small, so the step is 50.
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (m * power >= raw) return m * power;
  // Reached when the raw step is over five powers: a span of 400 gives 66.7 raw and a step of 100.
  return 10 * power;
}

// Rounds a range out to whole steps.
void roundOut(Range r, AxisFormat format, double& min, double& max, double& step) {
  // An axis without values still needs a range to draw, so it gets 0 to 1.
  if (!r.valid()) r = {0, 1};
  // A flat range would leave min equal to max and make toPixel divide by zero. A constant speed of
  // 50 becomes 49 to 51; degrees get a much smaller pad, as 1 would be a huge stretch of ground.
  if (r.max - r.min < 1e-9) {
    const double pad = format == AxisFormat::Degrees ? 0.001 : 1;
    r.min -= pad;
    r.max += pad;
  }
  step = niceStep(r.max - r.min, format);
  // 3 to 97 has a step of 20 and becomes 0 to 100.
  min = std::floor(r.min / step) * step;
  max = std::ceil(r.max / step) * step;
}

// Enough decimals to tell neighbouring ticks apart: a step of 0.5 needs 1, 0.02 needs 2. The 1e-9
// stops a rounding error in log10 from adding a digit to steps such as 0.001.
int decimalsFor(double step) {
  if (step >= 1) return 0;
  return std::min(6, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
}

}  // namespace

QString axisText(double value, AxisFormat format, double step, int timeOrigin) {
  switch (format) {
    case AxisFormat::Seconds: {
      // Wraps past midnight: an origin of 86000 and a value of 1000 make 87000, which leaves 600
      // and reads "00:10". Left-over seconds are dropped, not rounded.
      const long long t = (static_cast<long long>(std::llround(value)) + timeOrigin) % 86400;
      return QStringLiteral("%1:%2").arg(t / 3600, 2, 10, QLatin1Char('0')).arg(t / 60 % 60, 2, 10, QLatin1Char('0'));
    }
    case AxisFormat::Degrees: return QString::number(value, 'f', decimalsFor(step)) + QChar(0x00B0);
    case AxisFormat::Number: return QString::number(value, 'f', decimalsFor(step));
  }
  return {};
}

// Collects the extent of all lines and markers first, then fixes the ranges in one of two ways:
// both axes on one scale, or each axis by itself.
ChartGeometry::ChartGeometry(const ChartData& data, const QRectF& area) {
  const bool right = !data.rightTitle.isEmpty();
  const double bottom = kBottomMargin + (data.bottomTitle.isEmpty() ? 0 : kBottomTitleHeight);
  plot_ = area.adjusted(kLeftMargin, kTopMargin, -(right ? kRightMarginWithAxis : kRightMargin), -bottom);
  Range x, y, y2;
  // Points outside xSpan count too, so the y axes keep their scale while a time chart is zoomed or
  // panned.
  for (const ChartLine& line : data.lines)
    for (const QPointF& p : line.points) {
      x.add(p.x());
      (line.rightAxis ? y2 : y).add(p.y());
    }
  // Markers widen the left axis and x, so one lying off the lines still has its dot within the
  // full range.
  for (const ChartMarker& m : data.markers) {
    x.add(m.at.x());
    y.add(m.at.y());
  }
  // Only extends the range to 0; negative values still take the axis below it.
  if (data.zeroBasedY && y.valid()) y.add(0);
  if (y2.valid()) y2.add(0);

  if (data.sameScale && x.valid() && y.valid()) {
    // A margin around the track, so that nothing drawn at its edge is cut off.
    const double padX = std::max((x.max - x.min) * 0.05, 1e-4), padY = std::max((y.max - y.min) * 0.05, 1e-4);
    // Five percent on each side but at least 1e-4, so a track of a single point also gets a range
    // wider than zero.
    x.min -= padX;
    x.max += padX;
    y.min -= padY;
    y.max += padY;
    // Widen the narrower side so that a unit of ground is as long on both axes.
    const double w = std::max(plot_.width(), 1.0), h = std::max(plot_.height(), 1.0);
    // Both lengths in y units, to be compared per pixel. On a plot of 600 by 300 with xs 0.06 and
    // ys 0.01, x needs 0.0001 per pixel and y less, so y grows by 0.02 to 0.03, which is 0.0001
    // per pixel too.
    double xs = std::max((x.max - x.min) * data.xScale, 1e-6), ys = std::max(y.max - y.min, 1e-6);
    if (xs / w > ys / h) {
      const double grow = xs / w * h - ys;
      y.min -= grow / 2;
      y.max += grow / 2;
    } else {
      // The growth is found as ground length and divided by xScale to get back to x units, so
      // xScale must be above zero.
      const double grow = (ys / h * w - xs) / data.xScale;
      x.min -= grow / 2;
      x.max += grow / 2;
    }
    // Ticks at plain steps, the ranges kept exactly (rounding out would bend the scale).
    xStep_ = niceStep((x.max - x.min), data.xFormat);
    yStep_ = niceStep((y.max - y.min), data.yFormat);
    xMin_ = x.min;
    xMax_ = x.max;
    yMin_ = y.min;
    yMax_ = y.max;
  } else {
    // Time is not rounded out: the plot begins at the first second in view and the ticks fall
    // inside it. At least one second of width keeps toPixel from dividing by zero.
    if (data.xFormat == AxisFormat::Seconds && x.valid()) {
      xMin_ = data.xSpan ? data.xSpan->first : x.min;
      xMax_ = std::max(data.xSpan ? data.xSpan->second : x.max, xMin_ + 1);
      xStep_ = niceStep(xMax_ - xMin_, data.xFormat);
    } else {
      roundOut(x, data.xFormat, xMin_, xMax_, xStep_);
    }
    roundOut(y, data.yFormat, yMin_, yMax_, yStep_);
  }
  // Without a right-hand line this falls back to 0 to 1, so the right axis can be asked for
  // regardless.
  roundOut(y2, AxisFormat::Number, y2Min_, y2Max_, y2Step_);
}

// Pixel y grows downwards, so the value's share of the height is taken off the bottom. Nothing is
// clamped: values out of range land outside the plot, and paintChart relies on its clip for them.
QPointF ChartGeometry::toPixel(QPointF value, bool rightAxis) const {
  const double fx = (value.x() - xMin_) / (xMax_ - xMin_);
  const double fy = rightAxis ? (value.y() - y2Min_) / (y2Max_ - y2Min_) : (value.y() - yMin_) / (yMax_ - yMin_);
  return {plot_.left() + fx * plot_.width(), plot_.bottom() - fy * plot_.height()};
}

std::optional<std::size_t> ChartGeometry::nearestPoint(const ChartData& data, QPointF pixel) const {
  // The 4 units of slack let the mouse still catch points on the very edge.
  if (data.empty() || !plot_.adjusted(-4, -4, 4, 4).contains(pixel)) return std::nullopt;
  const std::vector<QPointF>& points = data.lines.front().points;
  const bool right = data.lines.front().rightAxis;
  if (data.xFormat == AxisFormat::Seconds) {
    // The inverse of toPixel for x. The search after it needs the points sorted by x and avoids
    // walking through all of them on each mouse move.
    const double x = xMin_ + (pixel.x() - plot_.left()) / plot_.width() * (xMax_ - xMin_);
    const auto it = std::lower_bound(points.begin(), points.end(), x,
                                     [](const QPointF& p, double v) { return p.x() < v; });
    std::size_t i = static_cast<std::size_t>(it - points.begin());
    // Right of the last point; empty data was turned away above, so i - 1 exists.
    if (i == points.size()) return i - 1;
    // lower_bound gives the point at or right of x, so its left neighbour may be nearer: between
    // 10 and 11, x = 10.4 takes 10. A tie stays with the right one.
    if (i > 0 && x - points[i - 1].x() < points[i].x() - x) --i;
    return i;
  }
  std::optional<std::size_t> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  // A track may double back in x, so each point is measured, in pixels because that is what the
  // user sees as near. Squared distances compare the same without a root.
  for (std::size_t i = 0; i < points.size(); ++i) {
    const QPointF d = toPixel(points[i], right) - pixel;
    const double distance = d.x() * d.x() + d.y() * d.y();
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

void paintChart(QPainter& p, const QRectF& area, const ChartData& data) {
  // Gives the caller back its pen, brush and font; the inner save further down serves only to lift
  // the clip.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(area, Qt::white);
  const ChartGeometry g(data, area);
  const QRectF plot = g.plot();
  const QFontMetricsF fm(p.font());
  const QColor axisColour(0x55, 0x5B, 0x66), gridColour(0xE3, 0xE7, 0xEE);

  // Title, then the legend to its right.
  p.setPen(Qt::black);
  const QFont normal = p.font();
  QFont bold = normal;
  bold.setBold(true);
  p.setFont(bold);
  const QRectF titleBox(area.left() + 8, area.top() + 6, area.width() - 16, fm.height() + 2);
  p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, data.title);
  double legendX = titleBox.left() + QFontMetricsF(bold).horizontalAdvance(data.title) + 24;
  p.setFont(normal);
  // Draws one entry and moves legendX past it, so the calls must run in reading order.
  auto legendEntry = [&](const QColor& colour, const QString& name, bool box) {
    const double y = titleBox.center().y();
    if (box) {
      p.fillRect(QRectF(legendX, y - 5, 14, 10), colour);
    } else {
      p.setPen(QPen(colour, 2));
      p.drawLine(QPointF(legendX, y), QPointF(legendX + 14, y));
    }
    p.setPen(Qt::black);
    p.drawText(QPointF(legendX + 18, y + fm.ascent() / 2 - 1), name);
    legendX += 18 + fm.horizontalAdvance(name) + 14;
  };
  for (const ChartLine& line : data.lines)
    if (!line.name.isEmpty()) legendEntry(line.color, line.name, false);
  if (!data.spans.empty() && !data.spanName.isEmpty()) legendEntry(data.spanColor, data.spanName, true);

  if (data.empty()) {
    p.setPen(axisColour);
    p.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap,
               data.message.isEmpty() ? ui(texts::report::kNothingRecorded) : data.message);
    // This way out needs its own restore to match the save at the top.
    p.restore();
    return;
  }

  // Grid and tick labels.
  p.setPen(QPen(gridColour, 1));
  // Time ticks fall on whole minutes of the day, not on the trip's first second.
  const double xOrigin = data.xFormat == AxisFormat::Seconds ? data.timeOrigin : 0;
  // The first whole step of the clock, turned back into chart seconds. With an origin of 27730
  // (07:42:10) and a step of 600, 46.2 rounds up to 47, so 28200 - 27730 = 470 and the label is
  // 07:50. The 1e-9 keeps a tick lying exactly on xMin from slipping to the next step.
  const double xFirst = std::ceil((g.xMin() + xOrigin) / g.xStep() - 1e-9) * g.xStep() - xOrigin;
  // Repeated adding gathers rounding errors; the small allowance keeps the tick at xMax.
  for (double x = xFirst; x <= g.xMax() + 1e-9 * g.xStep(); x += g.xStep()) {
    const double px = g.toPixel({x, g.yMin()}).x();
    p.setPen(QPen(gridColour, 1));
    p.drawLine(QPointF(px, plot.top()), QPointF(px, plot.bottom()));
    p.setPen(axisColour);
    const QString t = axisText(x, data.xFormat, g.xStep(), data.timeOrigin);
    p.drawText(QRectF(px - 50, plot.bottom() + 3, 100, fm.height()), Qt::AlignHCenter | Qt::AlignTop, t);
  }
  // On a one-scale chart yMin is seldom a whole step, so the first tick is looked for above it.
  const double yFirst = std::ceil(g.yMin() / g.yStep() - 1e-9) * g.yStep();
  for (double y = yFirst; y <= g.yMax() + 1e-9 * g.yStep(); y += g.yStep()) {
    const double py = g.toPixel({g.xMin(), y}).y();
    p.setPen(QPen(gridColour, 1));
    p.drawLine(QPointF(plot.left(), py), QPointF(plot.right(), py));
    p.setPen(axisColour);
    p.drawText(QRectF(area.left(), py - fm.height() / 2, plot.left() - area.left() - 4, fm.height()),
               Qt::AlignRight | Qt::AlignVCenter, axisText(y, data.yFormat, g.yStep(), 0));
  }
  const bool right = !data.rightTitle.isEmpty();
  // The right axis gets figures but no grid lines, which would clash with those of the left. Its
  // range is always rounded out, so y2Min is itself a tick.
  if (right)
    for (double y = g.y2Min(); y <= g.y2Max() + 1e-9 * g.y2Step(); y += g.y2Step()) {
      const double py = g.toPixel({g.xMin(), y}, true).y();
      p.drawText(QRectF(plot.right() + 4, py - fm.height() / 2, area.right() - plot.right() - 4, fm.height()),
                 Qt::AlignLeft | Qt::AlignVCenter, axisText(y, AxisFormat::Number, g.y2Step(), 0));
    }
  // Axis titles, above the axes.
  p.setPen(axisColour);
  p.drawText(QRectF(area.left() + 4, plot.top() - fm.height() - 2, plot.width(), fm.height()),
             Qt::AlignLeft | Qt::AlignBottom, data.leftTitle);
  if (right)
    p.drawText(QRectF(plot.right() - 200, plot.top() - fm.height() - 2, 200 + (area.right() - plot.right()) - 4,
                      fm.height()),
               Qt::AlignRight | Qt::AlignBottom, data.rightTitle);

  p.save();
  // A zoomed chart still draws all its points, so the clip cuts off what lies outside the view.
  // One extra unit leaves lines along the edge their width.
  p.setClipRect(plot.adjusted(-1, -1, 1, 1));
  // Shaded spans.
  for (const ChartSpan& s : data.spans) {
    const double a = g.toPixel({s.from, 0}).x(), b = g.toPixel({s.to, 0}).x();
    // At least one unit wide, or a short span in a long trip would vanish.
    p.fillRect(QRectF(a, plot.top(), std::max(b - a, 1.0), plot.height()), data.spanColor);
  }
  // Lines, the first drawn last so it stays on top, and an emphasised one over all.
  for (bool emphasised : {false, true})
    for (auto it = data.lines.rbegin(); it != data.lines.rend(); ++it) {
      if (it->points.empty() || it->emphasised != emphasised) continue;
      QPainterPath path(g.toPixel(it->points.front(), it->rightAxis));
      for (std::size_t i = 1; i < it->points.size(); ++i) path.lineTo(g.toPixel(it->points[i], it->rightAxis));
      // rend() - 1 is the first line of the data, drawn a little bolder than the rest.
      p.setPen(QPen(it->color, emphasised ? 2.6 : it == data.lines.rend() - 1 ? 1.6 : 1.1));
      p.setBrush(Qt::NoBrush);
      p.drawPath(path);
    }
  // Markers: a dot each (the selected one ringed), then their labels.
  for (const ChartMarker& m : data.markers) {
    const QPointF at = g.toPixel(m.at);
    if (m.highlighted) {
      p.setPen(QPen(Qt::black, 2));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(at, kDotRadius + 4, kDotRadius + 4);
    }
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(m.color);
    p.drawEllipse(at, kDotRadius, kDotRadius);
  }
  for (const MarkerLabel& l : placeMarkerLabels(data, g, fm)) {
    // Labels can be fewer than markers, so the colour is looked up by the stored index.
    p.setPen(data.markers[l.marker].color.darker(130));
    p.drawText(l.box, Qt::AlignLeft | Qt::AlignTop, l.text);
  }
  // Lifts the clip, as the bottom title lies outside the plot.
  p.restore();
  if (!data.bottomTitle.isEmpty()) {
    p.setPen(axisColour);
    p.drawText(QRectF(plot.left(), plot.bottom() + kBottomMargin - 4, plot.width(), kBottomTitleHeight),
               Qt::AlignHCenter | Qt::AlignTop, data.bottomTitle);
  }

  p.setPen(QPen(axisColour, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(plot);

  p.restore();
}

// Works greedily in the order of data.markers: earlier markers choose first, and a placed label
// never moves to another side, it only grows.
std::vector<MarkerLabel> placeMarkerLabels(const ChartData& data, const ChartGeometry& g, const QFontMetricsF& fm) {
  const QRectF plot = g.plot().adjusted(1, 1, -1, -1);
  // Nothing may cover a dot, nor another label.
  std::vector<QRectF> taken;
  for (const ChartMarker& m : data.markers) {
    const QPointF at = g.toPixel(m.at);
    taken.emplace_back(at - QPointF(kDotRadius, kDotRadius), QSizeF(2 * kDotRadius, 2 * kDotRadius));
  }
  // `own` is the label's present box, left out of the test so that a label can grow over itself.
  const auto free = [&](const QRectF& box, const QRectF* own) {
    return plot.contains(box) && std::none_of(taken.begin(), taken.end(), [&](const QRectF& r) {
             return (!own || r != *own) && r.intersects(box);
           });
  };
  const double gap = kDotRadius + 1;
  // Above right, above left, below right, below left, right, left of the dot,
  // clear of its row of neighbours; even places grow to the right, odd ones
  // to the left.
  const auto placeFor = [&](QPointF at, QSizeF size, int place) {
    // Offsets from the dot's centre. A text 20 by 14 in place 0 starts 1 to the right and ends 6
    // above, one unit clear of the dot.
    const double right = 1, left = -1 - size.width(), above = -gap - size.height(), below = gap;
    switch (place) {
      case 0: return QRectF(at + QPointF(right, above), size);
      case 1: return QRectF(at + QPointF(left, above), size);
      case 2: return QRectF(at + QPointF(right, below), size);
      case 3: return QRectF(at + QPointF(left, below), size);
      case 4: return QRectF(at + QPointF(gap, -size.height() / 2), size);
      default: return QRectF(at + QPointF(-gap - size.width(), -size.height() / 2), size);
    }
  };
  const auto sizeOf = [&](const QString& text) { return QSizeF(fm.horizontalAdvance(text) + 1, fm.height()); };
  const auto numberOf = [](const ChartMarker& m) { return m.number > 0 ? QString::number(m.number) : m.label; };

  // First every marker gets its number (a start or end its word) where one
  // fits, so a crowd is still told apart; then each takes its whole label
  // where that fits in the same place.
  std::vector<MarkerLabel> labels;
  std::vector<int> places;
  for (std::size_t i = 0; i < data.markers.size(); ++i) {
    const QPointF at = g.toPixel(data.markers[i].at);
    // When zoomed in, markers out of view get no label; the half unit forgives rounding at the
    // edge.
    if (!g.plot().adjusted(-0.5, -0.5, 0.5, 0.5).contains(at)) continue;
    const QString text = numberOf(data.markers[i]);
    // The first free place wins. If all six are taken the marker gets no entry, and places stays
    // in step with labels.
    for (int place = 0; place < 6; ++place) {
      const QRectF box = placeFor(at, sizeOf(text), place);
      if (!free(box, nullptr)) continue;
      taken.push_back(box);
      labels.push_back({i, box, text});
      places.push_back(place);
      break;
    }
  }
  for (std::size_t l = 0; l < labels.size(); ++l) {
    const ChartMarker& m = data.markers[labels[l].marker];
    // Without a number the first pass has already written the whole label.
    if (m.number <= 0 || m.label.isEmpty()) continue;
    const QString whole = QString::number(m.number) + QLatin1Char(' ') + m.label;
    const QRectF box = placeFor(g.toPixel(m.at), sizeOf(whole), places[l]);
    const QRectF own = labels[l].box;
    // Keeps the bare number when the longer text does not fit. Otherwise the new box replaces the
    // old one in taken, so that later labels avoid it.
    if (!free(box, &own)) continue;
    *std::find(taken.begin(), taken.end(), own) = box;
    labels[l].box = box;
    labels[l].text = whole;
  }
  return labels;
}

std::optional<std::size_t> markerAt(const ChartData& data, const ChartGeometry& g, QPointF pixel) {
  std::optional<std::size_t> nearest;
  // Reaches 3 units past the dot, so 8 squared is 64: a pixel 6 across and 5 down (61) hits, 6 and
  // 6 (72) misses.
  double best = (kDotRadius + 3) * (kDotRadius + 3);
  for (std::size_t i = 0; i < data.markers.size(); ++i) {
    const QPointF d = g.toPixel(data.markers[i].at) - pixel;
    const double distance = d.x() * d.x() + d.y() * d.y();
    // On a tie the later marker wins, which is also the one painted on top.
    if (distance <= best) {
      best = distance;
      nearest = i;
    }
  }
  return nearest;
}

void paintHover(QPainter& p, const QRectF& area, const ChartData& data, std::size_t hoverPoint) {
  // An index past the end draws nothing.
  if (data.empty() || hoverPoint >= data.lines.front().points.size()) return;
  const ChartGeometry g(data, area);
  const QRectF plot = g.plot();
  const QFontMetricsF fm(p.font());
  const ChartLine& first = data.lines.front();
  const QPointF at = g.toPixel(first.points[hoverPoint], first.rightAxis);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1, Qt::DashLine));
  if (data.xFormat == AxisFormat::Seconds) p.drawLine(QPointF(at.x(), plot.top()), QPointF(at.x(), plot.bottom()));
  p.setPen(QPen(Qt::black, 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(at, 4, 4);
  // Calling an empty std::function would throw, so a chart without one gets the ring but no box.
  const QString text = data.describePoint ? data.describePoint(hoverPoint) : QString();
  if (!text.isEmpty()) {
    // The box beside the point, turned to whichever side keeps it on the plot.
    const QRectF bounds = fm.boundingRect(QRectF(0, 0, 400, 400), Qt::AlignLeft, text).adjusted(-6, -4, 6, 4);
    QPointF corner = at + QPointF(12, 12);
    // Flips to the left of the point: with the plot ending at 800, a point at 750 and a box 100
    // wide, 862 is too far, so the box starts at 638.
    if (corner.x() + bounds.width() > plot.right()) corner.setX(at.x() - 12 - bounds.width());
    if (corner.y() + bounds.height() > plot.bottom()) corner.setY(at.y() - 12 - bounds.height());
    const QRectF box(corner, bounds.size());
    p.setPen(QPen(QColor(0x55, 0x5B, 0x66), 1));
    p.setBrush(QColor(255, 255, 240, 235));
    p.drawRect(box);
    p.setPen(Qt::black);
    p.drawText(box.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop, text);
  }
  p.restore();
}

}  // namespace vorn::report

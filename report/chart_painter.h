#pragma once
// Paints a chart (chart_data.h) into a rectangle of any paint device: the
// axes with their ticks and titles, the shaded spans, the lines, the
// markers with their labels and the legend; and apart from it, the hover
// mark with its values.
#include <optional>
#include <vector>

#include <QRectF>

#include "report/chart_data.h"

class QFontMetricsF;
class QPainter;

namespace vorn::report {

// Where the data lands inside a rectangle: the plot area and the ranges of
// the axes, rounded out to whole ticks.
class ChartGeometry {
 public:
  ChartGeometry(const ChartData& data, const QRectF& area);

  QRectF plot() const { return plot_; }
  QPointF toPixel(QPointF value, bool rightAxis = false) const;
  // The index in data.lines.front().points of the point nearest `pixel`:
  // nearest in time for time charts, nearest on the plot otherwise; none
  // outside the plot or without points.
  std::optional<std::size_t> nearestPoint(const ChartData& data, QPointF pixel) const;

  double xMin() const { return xMin_; }
  double xMax() const { return xMax_; }
  double xStep() const { return xStep_; }
  double yMin() const { return yMin_; }
  double yMax() const { return yMax_; }
  double yStep() const { return yStep_; }
  double y2Min() const { return y2Min_; }
  double y2Max() const { return y2Max_; }
  double y2Step() const { return y2Step_; }

 private:
  QRectF plot_;
  double xMin_ = 0, xMax_ = 1, xStep_ = 1;
  double yMin_ = 0, yMax_ = 1, yStep_ = 1;
  double y2Min_ = 0, y2Max_ = 1, y2Step_ = 1;
};

// Where the markers' labels go: beside their dot, inside the plot, over no
// other label or dot; a label that does not fit whole is its number alone,
// and one that does not fit at all is left out (the event table lists it).
struct MarkerLabel {
  std::size_t marker;  // index in data.markers
  QRectF box;
  QString text;
};
std::vector<MarkerLabel> placeMarkerLabels(const ChartData& data, const ChartGeometry& geometry,
                                           const QFontMetricsF& metrics);

// The marker whose dot is at `pixel` (within a few pixels), if any.
std::optional<std::size_t> markerAt(const ChartData& data, const ChartGeometry& geometry, QPointF pixel);

void paintChart(QPainter& painter, const QRectF& area, const ChartData& data);

// The hover mark on the point of this index in data.lines.front().points
// and the box of its values, over a chart painted into the same `area`.
void paintHover(QPainter& painter, const QRectF& area, const ChartData& data, std::size_t hoverPoint);

// An axis value as its tick label says it ("07:42", "37.51°", "120").
QString axisText(double value, AxisFormat format, double step, int timeOrigin);

}  // namespace vorn::report

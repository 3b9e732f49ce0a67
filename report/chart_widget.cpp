/*
 * Shows one chart and lets the mouse explore it. The chart is painted into a cached pixmap, and a
 * repaint copies that and draws the hover mark on top. Whatever changes the chart's look must
 * therefore empty picture_ before update(), while a moved hover mark needs update() alone. The
 * zoom lives in data_.xSpan: wheel and drag go through setXSpan, which limits the stretch and
 * tells listeners.
 */
#include "report/chart_widget.h"

#include <algorithm>

#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>

#include "report/chart_painter.h"

namespace vorn::report {

namespace {
constexpr double kShortestSpan = 30;  // seconds: zoomed in no further
}  // namespace

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent) {
  // Without tracking, moves would arrive only while a button is held. The opaque attribute stops
  // Qt clearing the background, as the picture covers the whole widget.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// The hover index and a drag refer to the old points, so both are dropped. No xSpanChanged is
// sent.
void ChartWidget::setData(ChartData data) {
  data_ = std::move(data);
  drag_.reset();
  hover_.reset();
  picture_ = QPixmap();
  update();
}

QString ChartWidget::hoverTextAt(QPoint position) const {
  const auto point = ChartGeometry(data_, QRectF(rect())).nearestPoint(data_, position);
  if (!point || !data_.describePoint) return {};
  return data_.describePoint(*point);
}

void ChartWidget::paintEvent(QPaintEvent*) {
  // An emptied picture has no size, so it is repainted here just as after a change of size or
  // pixel ratio.
  if (picture_.size() != size() * devicePixelRatioF()) {
    picture_ = QPixmap(size() * devicePixelRatioF());
    picture_.setDevicePixelRatio(devicePixelRatioF());
    QPainter chart(&picture_);
    chart.setFont(font());
    paintChart(chart, QRectF(rect()), data_);
  }
  QPainter p(this);
  p.drawPixmap(0, 0, picture_);
  if (hover_) paintHover(p, QRectF(rect()), data_, *hover_);
}

bool ChartWidget::zoomable() const { return data_.xFormat == AxisFormat::Seconds && !data_.empty(); }

// Needs at least one point, which zoomable() checks for the wheel.
std::pair<double, double> ChartWidget::fullXRange() const {
  const std::vector<QPointF>& points = data_.lines.front().points;
  return {points.front().x(), std::max(points.back().x(), points.front().x() + 1)};
}

void ChartWidget::setXSpan(double from, double to) {
  const auto [first, last] = fullXRange();
  // The inner min keeps the lower limit from passing the upper one, which std::clamp forbids, in
  // trips under 30 s.
  const double width = std::clamp(to - from, std::min(kShortestSpan, last - first), last - first);
  // Moves the stretch without shrinking it: -100 to 500 becomes 0 to 600.
  from = std::clamp(from, first, last - width);
  std::optional<std::pair<double, double>> span;
  // The full width is stored as no span, so zooming out far enough ends the zoom.
  if (width < last - first) span = std::pair(from, from + width);
  if (span == data_.xSpan) return;
  data_.xSpan = span;
  picture_ = QPixmap();
  update();
  emit xSpanChanged(span);
}

void ChartWidget::resetZoom() {
  if (!data_.xSpan) return;
  data_.xSpan.reset();
  picture_ = QPixmap();
  update();
  emit xSpanChanged(std::nullopt);
}

void ChartWidget::wheelEvent(QWheelEvent* event) {
  if (!zoomable() || event->angleDelta().y() == 0) return QWidget::wheelEvent(event);
  event->accept();
  const ChartGeometry g(data_, QRectF(rect()));
  const double at = g.xMin() + (event->position().x() - g.plot().left()) / g.plot().width() * (g.xMax() - g.xMin());
  const double factor = event->angleDelta().y() > 0 ? 0.8 : 1.25;  // a notch in: a fifth less
  // Keeps the time under the mouse in place: 0 to 1000 with the mouse at 250 becomes 50 to 850,
  // where 250 is still a quarter along.
  setXSpan(at - (at - g.xMin()) * factor, at + (g.xMax() - at) * factor);
}

void ChartWidget::mouseReleaseEvent(QMouseEvent* event) {
  drag_.reset();
  unsetCursor();
  QWidget::mouseReleaseEvent(event);
}

void ChartWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  resetZoom();
  QWidget::mouseDoubleClickEvent(event);
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event) {
  if (drag_ && (event->buttons() & Qt::LeftButton)) {
    const ChartGeometry g(data_, QRectF(rect()));
    const double perPixel = (g.xMax() - g.xMin()) / g.plot().width();
    // Measured from the start of the drag, so rounding does not add up over many moves.
    const double shift = (drag_->first - event->position().x()) * perPixel;
    setXSpan(drag_->second.first + shift, drag_->second.second + shift);
    return;
  }
  const auto point = ChartGeometry(data_, QRectF(rect())).nearestPoint(data_, event->position());
  if (point == hover_) return;
  hover_ = point;
  update();
}

void ChartWidget::highlightEvent(int number) {
  bool changed = false;
  for (ChartMarker& m : data_.markers) {
    // Markers that are no event all have number 0, so 0 must match none.
    const bool on = number > 0 && m.number == number;
    changed |= m.highlighted != on;
    m.highlighted = on;
  }
  if (!changed) return;
  picture_ = QPixmap();
  update();
}

void ChartWidget::mousePressEvent(QMouseEvent* event) {
  const auto marker = markerAt(data_, ChartGeometry(data_, QRectF(rect())), event->position());
  if (event->button() == Qt::LeftButton && marker && data_.markers[*marker].number > 0)
    emit eventClicked(data_.markers[*marker].number);
  else if (event->button() == Qt::LeftButton && data_.xSpan) {  // zoomed in: a drag pans
    const ChartGeometry g(data_, QRectF(rect()));
    drag_ = std::pair(event->position().x(), std::pair(g.xMin(), g.xMax()));
    setCursor(Qt::ClosedHandCursor);
  }
  QWidget::mousePressEvent(event);
}

void ChartWidget::leaveEvent(QEvent*) {
  if (!hover_) return;
  hover_.reset();
  update();
}

}  // namespace vorn::report

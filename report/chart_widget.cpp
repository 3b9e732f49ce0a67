#include "report/chart_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include "report/chart_painter.h"

namespace vorn::report {

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChartWidget::setData(ChartData data) {
  data_ = std::move(data);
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

void ChartWidget::mouseMoveEvent(QMouseEvent* event) {
  const auto point = ChartGeometry(data_, QRectF(rect())).nearestPoint(data_, event->position());
  if (point == hover_) return;
  hover_ = point;
  update();
}

void ChartWidget::highlightEvent(int number) {
  bool changed = false;
  for (ChartMarker& m : data_.markers) {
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
  QWidget::mousePressEvent(event);
}

void ChartWidget::leaveEvent(QEvent*) {
  if (!hover_) return;
  hover_.reset();
  update();
}

}  // namespace vorn::report

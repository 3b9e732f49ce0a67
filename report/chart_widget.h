#pragma once
// A chart on screen: paints its data (chart_painter.h) and, while the mouse
// is over the plot, marks the nearest point with its values.
#include <optional>

#include <QPixmap>
#include <QWidget>

#include "report/chart_data.h"

namespace vorn::report {

class ChartWidget : public QWidget {
  Q_OBJECT
 public:
  explicit ChartWidget(QWidget* parent = nullptr);

  void setData(ChartData data);
  const ChartData& data() const { return data_; }

  // The point the hover mark is on, if any.
  std::optional<std::size_t> hoverPoint() const { return hover_; }
  // What the hover box says for the point nearest `position`; empty when
  // `position` is off the plot.
  QString hoverTextAt(QPoint position) const;

  QSize minimumSizeHint() const override { return {260, 180}; }

  // Rings the marker of the event with this number (0: none).
  void highlightEvent(int number);

  // A time chart zooms with the wheel (about the mouse), pans by dragging
  // and shows all again on a double click or resetZoom(); each change is told.
  void resetZoom();
  std::optional<std::pair<double, double>> xSpan() const { return data_.xSpan; }

 signals:
  // The stretch of x in view changed; none: all of it.
  void xSpanChanged(std::optional<std::pair<double, double>> span);

  // A press on the dot of the event with this number.
  void eventClicked(int number);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override { picture_ = QPixmap(); }
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent*) override;

 private:
  ChartData data_;
  std::optional<std::size_t> hover_;
  bool zoomable() const;
  std::pair<double, double> fullXRange() const;
  void setXSpan(double from, double to);
  // A drag in progress: where it started and the stretch in view then.
  std::optional<std::pair<double, std::pair<double, double>>> drag_;
  // The chart without the hover mark, painted once for its size: a trip of
  // hours has tens of thousands of points, and the mark moves with the mouse.
  QPixmap picture_;
};

}  // namespace vorn::report

#include "app/window_geometry.h"

namespace vorn::app {

Layout layoutFor(bool gridShown, bool logShown) {
  if (gridShown) return logShown ? Layout::GridAndLog : Layout::Grid;
  return logShown ? Layout::Log : Layout::Compact;
}

SizeChange readingLayoutSize(Layout layout) {
  switch (layout) {
    case Layout::Compact: return {std::nullopt, kReleaseHeight};
    case Layout::Log: return {std::nullopt, kLogLayoutHeight};
    case Layout::Grid:
    case Layout::GridAndLog: return {kWideWidth, kGridLayoutHeight};
  }
  return {};
}

SizeChange completionLayoutSize(Layout layout) {
  if (layout == Layout::Compact) return {std::nullopt, kCompactHeight};
  return readingLayoutSize(layout);
}

QPoint startPosition(const QPoint& screenTopLeft, const QSize& workArea, const QSize& window) {
  // Integer division truncates toward zero, also for a window wider than the work area.
  return screenTopLeft + QPoint((workArea.width() - window.width()) / 2, (workArea.height() - window.height()) / 2);
}

QRegion roundedOutline(const QSize& size) {
  const int w = size.width(), h = size.height();
  constexpr int d = 20, r = d / 2;
  if (w < d || h < d) return QRegion(0, 0, w, h);
  QRegion region(r, 0, w - d, h);
  region += QRegion(0, r, w, h - d);
  region += QRegion(0, 0, d, d, QRegion::Ellipse);
  region += QRegion(w - d, 0, d, d, QRegion::Ellipse);
  region += QRegion(0, h - d, d, d, QRegion::Ellipse);
  region += QRegion(w - d, h - d, d, d, QRegion::Ellipse);
  return region;
}

}  // namespace vorn::app

#include "app/window_geometry.h"

#include <algorithm>

#include <QLayout>
#include <QWidget>
#include <QWindow>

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

namespace {

// How far a window edge that grows from `start` to `start + length` must move
// back to end within `areaStart + areaLength`, no further than `areaStart`.
int pullBack(int start, int oldLength, int length, int areaStart, int areaLength) {
  if (length <= oldLength) return 0;
  const int overflow = start + length - (areaStart + areaLength);
  if (overflow <= 0) return 0;
  return std::min(overflow, std::max(0, start - areaStart));
}

}  // namespace

QPoint placeAfterResize(const QRect& before, const QSize& size, const QRect& available) {
  return before.topLeft() -
         QPoint(pullBack(before.x(), before.width(), size.width(), available.x(), available.width()),
                pullBack(before.y(), before.height(), size.height(), available.y(), available.height()));
}

QRect placeInsideWorkArea(const QSize& size, const QPoint& centre, const QMargins& frame, const QRect& workArea,
                          const QSize& minimum) {
  const QRect room = workArea.marginsRemoved(frame);  // where the contents may go
  const QSize fitted = size.boundedTo(room.size()).expandedTo(minimum);
  QRect place(QPoint(), fitted);
  place.moveCenter(centre);
  // Right and bottom first, so a window as large as the area ends at its top-left corner.
  if (place.right() > room.right()) place.moveRight(room.right());
  if (place.bottom() > room.bottom()) place.moveBottom(room.bottom());
  if (place.left() < room.left()) place.moveLeft(room.left());
  if (place.top() < room.top()) place.moveTop(room.top());
  return place;
}

void placeInsideWorkArea(QWidget& window, const QPoint& centre, const QRect& workArea) {
  // The native window made now, so the platform knows the frame it draws
  // around it (the title bar on Windows) before it is first shown.
  window.winId();
  const QMargins frame = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
  // The layout sets the window's minimum size once it is activated, which
  // showing it would do too late: the window would grow from where it was put.
  if (QLayout* layout = window.layout()) layout->activate();
  window.setGeometry(placeInsideWorkArea(window.size(), centre, frame, workArea, window.minimumSize()));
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

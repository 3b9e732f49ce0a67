#pragma once
// Sizes and places of the main window: the four layouts, the size each event
// applies, the start position and the rounded outline. Pixels at 96 dpi.
#include <optional>

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

class QWidget;

namespace vorn::app {

enum class Layout { Compact, Log, Grid, GridAndLog };

Layout layoutFor(bool gridShown, bool logShown);

inline constexpr QSize kStartSize{395, 221};
inline constexpr int kCompactWidth = 395;
inline constexpr int kWideWidth = 950;
inline constexpr int kCompactHeight = 221;
inline constexpr int kReleaseHeight = 266;
inline constexpr int kTopPanelHeight = 183;
inline constexpr int kDiagnosticCompactHeight = kTopPanelHeight + 40;  // 223
inline constexpr int kLogLayoutHeight = 600;
inline constexpr int kGridLayoutHeight = 770;
inline constexpr int kDockedLogHeight = 78;

// A size change: a missing side keeps the window's current value.
struct SizeChange {
  std::optional<int> width;
  std::optional<int> height;
  friend bool operator==(const SizeChange&, const SizeChange&) = default;
};

SizeChange readingLayoutSize(Layout layout);
SizeChange completionLayoutSize(Layout layout);

// Centred on the work area as its width and height give it, counted from the
// screen's top-left corner (the work area's own left and top are not added),
// each half truncated toward zero.
QPoint startPosition(const QPoint& screenTopLeft, const QSize& workArea, const QSize& window);

// Where the window goes when its size changes from `before` to `size`: where
// it was, unless it grew past the right or bottom edge of the available area
// of its screen; then it moves left or up just enough, but never past the
// area's left or top edge (a window larger than the area keeps its top-left
// corner in it). It never moves back when it shrinks.
QPoint placeAfterResize(const QRect& before, const QSize& size, const QRect& available);

// Where a window whose contents want `size` goes, centred on `centre`, so
// that with its frame it lies inside the work area: shrunk to the area where
// larger (a 1366 x 768 screen at 125 % leaves about 1093 x 582 beside the
// taskbar) but never below `minimum`, then moved in from whichever edge it
// crosses (a window larger than the area keeps its top-left corner in it).
// The contents' geometry, as QWidget::setGeometry takes it.
QRect placeInsideWorkArea(const QSize& size, const QPoint& centre, const QMargins& frame, const QRect& workArea,
                          const QSize& minimum = {0, 0});

// The same for a top-level widget about to be shown: its size as it is now,
// no smaller than its layout allows, centred on `centre`, inside
// `workArea` (its screen's available geometry), with the frame the platform
// gives it.
void placeInsideWorkArea(QWidget& window, const QPoint& centre, const QRect& workArea);

// Rounded rectangle from (0, 0) to the size with 20 x 20 corner ellipses.
QRegion roundedOutline(const QSize& size);

}  // namespace vorn::app

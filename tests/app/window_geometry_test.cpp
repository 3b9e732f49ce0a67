#include <QTest>

#include "app/window_geometry.h"

using namespace vorn::app;

class WindowGeometryTest : public QObject {
  Q_OBJECT
 private slots:
  void startPositionCentresOnTheWorkAreaFromTheScreenCorner_data() {
    QTest::addColumn<QPoint>("screenTopLeft");
    QTest::addColumn<QSize>("workArea");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("1920x1040") << QPoint(0, 0) << QSize(1920, 1040) << QPoint(762, 409);
    QTest::newRow("odd halves truncate") << QPoint(0, 0) << QSize(1366, 728) << QPoint(485, 253);
    QTest::newRow("second screen") << QPoint(1920, 0) << QSize(1280, 984) << QPoint(1920 + 442, 381);
    QTest::newRow("smaller than the window") << QPoint(0, 0) << QSize(300, 200) << QPoint(-47, -10);
  }
  void startPositionCentresOnTheWorkAreaFromTheScreenCorner() {
    QFETCH(QPoint, screenTopLeft);
    QFETCH(QSize, workArea);
    QFETCH(QPoint, expected);
    QCOMPARE(startPosition(screenTopLeft, workArea, kStartSize), expected);
  }

  void eventSizesFollowTheLayout() {
    using S = SizeChange;
    QCOMPARE(readingLayoutSize(Layout::Compact), (S{std::nullopt, 266}));
    QCOMPARE(readingLayoutSize(Layout::Log), (S{std::nullopt, 600}));
    QCOMPARE(readingLayoutSize(Layout::Grid), (S{950, 770}));
    QCOMPARE(readingLayoutSize(Layout::GridAndLog), (S{950, 770}));
    QCOMPARE(completionLayoutSize(Layout::Compact), (S{std::nullopt, 221}));
    QCOMPARE(completionLayoutSize(Layout::Log), (S{std::nullopt, 600}));
    QCOMPARE(completionLayoutSize(Layout::Grid), (S{950, 770}));
    QCOMPARE(completionLayoutSize(Layout::GridAndLog), (S{950, 770}));
    QCOMPARE(layoutFor(false, false), Layout::Compact);
    QCOMPARE(layoutFor(false, true), Layout::Log);
    QCOMPARE(layoutFor(true, false), Layout::Grid);
    QCOMPARE(layoutFor(true, true), Layout::GridAndLog);
  }

  void aSizeStepKeepsTheWindowOnTheScreen_data() {
    QTest::addColumn<QRect>("before");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("expected");
    const QRect screen1000(0, 0, 1280, 1000);
    // Centred at the start (top 389), the grid layout would end at 1159.
    QTest::newRow("grid layout up just enough") << QRect(442, 389, 395, 221) << QSize(950, 770) << screen1000
                                                << QPoint(330, 230);
    QTest::newRow("1080 screen, taskbar below") << QRect(762, 409, 395, 266) << QSize(950, 770)
                                                << QRect(0, 0, 1920, 1040) << QPoint(762, 270);
    QTest::newRow("fits: stays") << QRect(100, 100, 395, 221) << QSize(950, 770) << screen1000 << QPoint(100, 100);
    QTest::newRow("shrinks: keeps its place") << QRect(330, 230, 950, 770) << QSize(950, 266) << screen1000
                                              << QPoint(330, 230);
    QTest::newRow("larger than the area: top-left kept in it") << QRect(100, 50, 395, 221) << QSize(950, 770)
                                                               << QRect(0, 20, 800, 600) << QPoint(0, 20);
    QTest::newRow("second screen, area offset") << QRect(1500, 700, 395, 221) << QSize(395, 600)
                                                << QRect(1280, 30, 1024, 738) << QPoint(1500, 168);
    QTest::newRow("already past the top: not pulled down") << QRect(10, -40, 395, 221) << QSize(395, 600)
                                                           << QRect(0, 0, 1280, 500) << QPoint(10, -40);
  }
  void aSizeStepKeepsTheWindowOnTheScreen() {
    QFETCH(QRect, before);
    QFETCH(QSize, size);
    QFETCH(QRect, available);
    QFETCH(QPoint, expected);
    QCOMPARE(placeAfterResize(before, size, available), expected);
  }

  // The report window (1180 x 860), centred on the main window, with a
  // frame like Windows draws (title bar 31, borders 8).
  void aWindowIsPlacedInsideTheWorkArea_data() {
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QRect>("expected");
    const QMargins windows(8, 31, 8, 8);
    const QRect fullHd(0, 0, 1920, 1040);
    QTest::newRow("fits: centred") << QPoint(960, 540) << windows << fullHd << QRect(371, 111, 1180, 860);
    QTest::newRow("1366x768 at 125 %: shrunk to the area") << QPoint(546, 291) << windows << QRect(0, 0, 1093, 582)
                                                         << QRect(8, 31, 1077, 543);
    QTest::newRow("near the bottom right: moved in") << QPoint(1700, 900) << windows << fullHd
                                                     << QRect(732, 172, 1180, 860);
    QTest::newRow("second screen, taskbar on the left") << QPoint(2000, 540) << windows
                                                        << QRect(1980, 0, 1860, 1080) << QRect(1988, 111, 1180, 860);
    QTest::newRow("wider than the area can take: its left edge in it")
        << QPoint(400, 300) << windows << QRect(0, 0, 800, 600) << QRect(8, 31, 957, 561);
    QTest::newRow("no frame, taller than the area, off the left") << QPoint(400, 300) << QMargins() << QRect(0, 0, 1400, 600)
                                                    << QRect(0, 0, 1180, 600);
  }
  void aWindowIsPlacedInsideTheWorkArea() {
    QFETCH(QPoint, centre);
    QFETCH(QMargins, frame);
    QFETCH(QRect, workArea);
    QFETCH(QRect, expected);
    const QSize minimum(957, 531);  // what the report window's layout allows
    const QRect place = placeInsideWorkArea(QSize(1180, 860), centre, frame, workArea, minimum);
    QCOMPARE(place, expected);
    if (place.width() > minimum.width()) QVERIFY(workArea.contains(place.marginsAdded(frame)));
  }

  void outlineIsRoundedInEveryCorner() {
    const QSize size(395, 221);
    const QRegion r = roundedOutline(size);
    QCOMPARE(r.boundingRect(), QRect(QPoint(0, 0), size));
    for (QPoint corner : {QPoint(0, 0), QPoint(394, 0), QPoint(0, 220), QPoint(394, 220), QPoint(2, 2), QPoint(392, 218)})
      QVERIFY2(!r.contains(corner), qPrintable(QStringLiteral("corner %1,%2").arg(corner.x()).arg(corner.y())));
    for (QPoint inside : {QPoint(10, 0), QPoint(0, 10), QPoint(197, 110), QPoint(384, 220), QPoint(6, 6)})
      QVERIFY(r.contains(inside));
  }
};

QTEST_GUILESS_MAIN(WindowGeometryTest)
#include "window_geometry_test.moc"

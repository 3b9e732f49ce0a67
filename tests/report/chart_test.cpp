// The chart's arithmetic: axis texts, the one scale of a track, and which
// point the mouse is nearest.
#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QTest>

#include <cmath>

#include "support/qtest_main.h"
#include "report/chart_painter.h"

using namespace vorn::report;

class ChartTest : public QObject {
  Q_OBJECT

  static ChartData line(std::vector<QPointF> points, AxisFormat x) {
    ChartData d;
    d.xFormat = x;
    d.lines.push_back({QStringLiteral("a"), Qt::blue, std::move(points), false});
    return d;
  }

 private slots:
  void axisTexts_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("format");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("origin");
    QTest::addColumn<QString>("text");
    const int seconds = int(AxisFormat::Seconds), degrees = int(AxisFormat::Degrees), number = int(AxisFormat::Number);
    QTest::newRow("time of day") << 78.0 << seconds << 60.0 << (7 * 3600 + 40 * 60 + 42) << "07:42";
    QTest::newRow("past midnight") << 120.0 << seconds << 60.0 << (23 * 3600 + 59 * 60) << "00:01";
    QTest::newRow("degrees to the step") << 37.5 << degrees << 0.01 << 0 << "37.50°";
    QTest::newRow("whole degrees") << 127.0 << degrees << 1.0 << 0 << "127°";
    QTest::newRow("number") << 120.0 << number << 20.0 << 0 << "120";
    QTest::newRow("tenths") << 0.5 << number << 0.1 << 0 << "0.5";
  }
  void axisTexts() {
    QFETCH(double, value);
    QFETCH(int, format);
    QFETCH(double, step);
    QFETCH(int, origin);
    QFETCH(QString, text);
    QCOMPARE(axisText(value, AxisFormat(format), step, origin), text);
  }

  // At 60° north a degree of longitude is half as long on the ground as one
  // of latitude; the track keeps that on the plot, whatever the box's shape.
  void aTrackKeepsItsShape_data() {
    QTest::addColumn<QRectF>("area");
    QTest::newRow("wide") << QRectF(0, 0, 900, 300);
    QTest::newRow("tall") << QRectF(0, 0, 300, 900);
  }
  void aTrackKeepsItsShape() {
    QFETCH(QRectF, area);
    ChartData d = line({{10.0, 60.0}, {10.02, 60.0}, {10.02, 60.01}}, AxisFormat::Degrees);
    d.yFormat = AxisFormat::Degrees;
    d.sameScale = true;
    d.xScale = std::cos(60 * M_PI / 180);
    const ChartGeometry g(d, area);
    const double east = (g.toPixel({10.02, 60.0}) - g.toPixel({10.0, 60.0})).x();    // 0.02° of longitude
    const double north = (g.toPixel({10.0, 60.0}) - g.toPixel({10.0, 60.01})).y();  // 0.01° of latitude
    QVERIFY2(std::abs(east - north) < 0.5, qPrintable(QStringLiteral("%1 %2").arg(east).arg(north)));
    for (const QPointF& p : d.lines[0].points) QVERIFY(g.plot().contains(g.toPixel(p)));
  }

  // Labels stay inside the plot, beside their own dot, clear of every other
  // label and dot; crowded, they drop to their numbers, never to nowhere
  // while a number still fits.
  void markerLabelsNeverLeaveThePlotNorOverlap() {
    std::vector<QPointF> points;
    for (int s = 0; s <= 600; ++s) points.emplace_back(s, 40 + s % 50);
    ChartData d = line(points, AxisFormat::Seconds);
    d.zeroBasedY = true;
    // At the top edge (the highest speed), at the plot's left end, and a crowd.
    d.markers.push_back({QPointF(0, 89), QStringLiteral("급가속"), Qt::red, 1});
    d.markers.push_back({QPointF(599, 89), QStringLiteral("급진로변경"), Qt::red, 2});
    for (int i = 0; i < 12; ++i)
      d.markers.push_back({QPointF(300 + i * 12, 60), QStringLiteral("급감속"), Qt::blue, 3 + i});
    const ChartGeometry g(d, QRectF(0, 0, 700, 300));
    const QFont font;
    const QFontMetricsF fm(font);
    const std::vector<MarkerLabel> labels = placeMarkerLabels(d, g, fm);
    int numbersAlone = 0;
    for (const MarkerLabel& l : labels) {
      QVERIFY2(g.plot().contains(l.box), qPrintable(l.text));
      const QPointF dot = g.toPixel(d.markers[l.marker].at);
      QVERIFY2(QLineF(dot, l.box.center()).length() < l.box.width() / 2 + fm.height() + 8, qPrintable(l.text));
      for (const MarkerLabel& other : labels)
        if (&other != &l) QVERIFY2(!other.box.intersects(l.box), qPrintable(l.text + " / " + other.text));
      for (const ChartMarker& m : d.markers) {
        const QPointF at = g.toPixel(m.at);
        QVERIFY2(!l.box.intersects(QRectF(at - QPointF(5, 5), QSizeF(10, 10))), qPrintable(l.text));
      }
      QVERIFY(l.text.startsWith(QString::number(d.markers[l.marker].number)));
      numbersAlone += l.text == QString::number(d.markers[l.marker].number);
    }
    // The two at the top are labelled whole; the crowd is partly numbers alone.
    QCOMPARE(labels.at(0).text, QStringLiteral("1 급가속"));
    QCOMPARE(labels.at(1).text, QStringLiteral("2 급진로변경"));
    QStringList said;
    for (const MarkerLabel& l : labels) said << l.text;
    QVERIFY2(numbersAlone > 0, qPrintable(said.join(" / ")));
    QCOMPARE(markerAt(d, g, g.toPixel(d.markers[1].at) + QPointF(2, 1)), std::optional<std::size_t>(1));
    QCOMPARE(markerAt(d, g, g.toPixel(d.markers[1].at) + QPointF(30, 30)), std::nullopt);
  }

  void theNearestPointIsTheNearestInTime() {
    std::vector<QPointF> points;
    for (int s = 0; s <= 600; ++s) points.emplace_back(s, s % 7 * 10);
    const ChartData d = line(points, AxisFormat::Seconds);
    const ChartGeometry g(d, QRectF(0, 0, 700, 300));
    for (int s : {0, 1, 299, 600}) {
      // Anywhere up or down the plot at that second's x.
      const QPointF at(g.toPixel(points[std::size_t(s)]).x(), g.plot().top() + 5);
      QCOMPARE(g.nearestPoint(d, at), std::optional<std::size_t>(std::size_t(s)));
    }
    QCOMPARE(g.nearestPoint(d, QPointF(1, 1)), std::nullopt);  // off the plot
    QCOMPARE(g.nearestPoint(ChartData{}, g.plot().center()), std::nullopt);
  }
};

VORN_QTEST_MAIN(ChartTest)
#include "chart_test.moc"

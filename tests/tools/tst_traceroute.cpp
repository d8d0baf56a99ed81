/*
 * Works the route planner on a chart by taps that set a start, up to eight lettered waypoints and
 * an end. The tests then read back the panel's columns of latitude, longitude and leg, the running
 * total, the marks and the route's points. startRoute opens the panel and begins the picking that
 * later taps depend on, and spot gives numbered places to tap, so that legNm can work out a leg
 * again from its two ends. Saved routes go to a file, through gpsbabel and back into the planner,
 * and the GPX reader is also fed documents it must refuse.
 */
#include "ChartFixture.h"
#include "Seamanship.h"

#include "tools/RangeAndBearing.h"
#include "tools/RouteGpx.h"
#include "tools/ToolsMenu.h"
#include "tools/TraceRouteReport.h"

#include "platform/Stage.h"
#include "platform/TextField.h"

#include <QProcess>
#include <QStandardPaths>

using namespace charttest;
using platform::DisplayObject;

namespace {
// The chart screen's route panel.
TraceRouteReport *route() {
  return qobject_cast<TraceRouteReport *>(
      platform::Stage::instance()->root()->findByName(QStringLiteral("RoutePlaning")));
}

QString text(const QString &name) {
  auto *f = route()->child<platform::TextField>(name);
  return f ? f->text() : QStringLiteral("(missing)");
}

// Empty parts are dropped, so a line break after the last row adds no row and an empty field
// counts as none.
QStringList rows(const QString &name) { return text(name).split(u'\n', Qt::SkipEmptyParts); }

// Points spread over the part of the chart window no panel covers, in
// screen coordinates.
QPointF spot(const ChartFixture &, int i) { return QPointF(60 + 20 * (i % 11), 110 + 14 * ((i * 7) % 8)); }

// This uses the tool's own distanceNm, so rows can be compared with it digit for digit. Whether
// that distance is right is checked separately in legsRowsAndPointsAreTheExactPositions.
qreal legNm(const ChartFixture &f, QPointF from, QPointF to) {
  DisplayObject *main = f.map()->MainArea();
  const QPointF a = main->mapFromScene(from), b = main->mapFromScene(to);
  return RangeAndBearing::distanceNm(f.nav()->getLatitude(a.y()), f.nav()->getLongitude(a.x()),
                                     f.nav()->getLatitude(b.y()), f.nav()->getLongitude(b.x()));
}

// A failed QVERIFY in here marks the test as failed but returns only from this helper, so the
// calling test still runs on.
void startRoute(ChartFixture &f) {
  QVERIFY(f.driver.tapName(QStringLiteral("ToolsMenu/btnTools")));
  QVERIFY(f.driver.tapName(QStringLiteral("ToolsMenu/btnRoute")));
  QVERIFY(route()->isVisible());
  QVERIFY(f.driver.tapName(QStringLiteral("RoutePlaning/btnStart")));
  QVERIFY(route()->picking());
}

void comparePoints(const QList<routegpx::Point> &a, const QList<routegpx::Point> &b, double tolerance) {
  // The sizes come first because a failed QCOMPARE leaves the helper, which keeps the loop from
  // indexing past the end of b.
  QCOMPARE(a.size(), b.size());
  for (int i = 0; i < a.size(); ++i) {
    QCOMPARE(a[i].name, b[i].name);
    QVERIFY2(std::abs(a[i].latitude - b[i].latitude) < tolerance, qPrintable(QString::number(i)));
    QVERIFY2(std::abs(a[i].longitude - b[i].longitude) < tolerance, qPrintable(QString::number(i)));
  }
}
} // namespace

class TraceRouteTest : public QObject {
  Q_OBJECT
private slots:
  void cleanup() { Global::setRunMode(Global::PC_MODE); }
  void columnsAndLegs_data();
  void columnsAndLegs();
  void afterHTheNextPickEnds();
  void endingWithTheButton_data();
  void endingWithTheButton();
  void clearingEmptiesEveryFigure_data();
  void clearingEmptiesEveryFigure();
  void systemPointerGivesWayToTheCursor_data();
  void systemPointerGivesWayToTheCursor();
  void gpxRoundTrip();
  void legsRowsAndPointsAreTheExactPositions_data();
  void legsRowsAndPointsAreTheExactPositions();
  void gpxReaderRefuses_data();
  void gpxReaderRefuses();
};

void TraceRouteTest::columnsAndLegs_data() {
  QTest::addColumn<QString>("mode");
  QTest::newRow("touch") << Global::MOBILE_MODE;
  QTest::newRow("mouse") << Global::PC_MODE;
}

// Start, A, B, C fill column 1 with four rows; D a fifth; E goes to column 2.
// Each row's leg ends at its point and the total sums them.
void TraceRouteTest::columnsAndLegs() {
  QFETCH(QString, mode);
  Global::setRunMode(mode);
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  startRoute(f);
  const QPointF chartBefore = f.map()->MainArea()->pos();
  qreal total = 0;
  // The start has no leg and its row reads 0, so entry i holds the leg from point i - 1 to point
  // i.
  QStringList legs{QStringLiteral("0")};
  for (int i = 0; i <= 4; ++i) {
    // spot(0) is (60, 110), spot(1) is (80, 208) and spot(2) is (100, 194). Up to spot(10) each
    // step goes 20 to the right, so neighbouring picks differ and each leg has a length.
    f.driver.tap(spot(f, i));
    if (i > 0) {
      const qreal leg = legNm(f, spot(f, i - 1), spot(f, i));
      QVERIFY(leg > 0);
      // The rows are compared as text, so this must be the panel's own number format, with up to
      // 12 significant digits.
      legs << QString::number(leg, 'g', 12);
      total += leg;
    }
    if (i == 3) {
      QCOMPARE(rows(QStringLiteral("txtLatitude1")).size(), 4);
      QCOMPARE(rows(QStringLiteral("txtDistance1")), legs);
    }
  }
  QCOMPARE(rows(QStringLiteral("txtLatitude1")).size(), 5);
  QCOMPARE(rows(QStringLiteral("txtLongitude1")).size(), 5);
  QCOMPARE(route()->waypointCount(), 4);
  QVERIFY(rows(QStringLiteral("txtLatitude1")).first().startsWith(QStringLiteral("N ")));
  QVERIFY(rows(QStringLiteral("txtLongitude1")).first().startsWith(QStringLiteral("W ")));
  f.driver.tap(spot(f, 5));
  total += legNm(f, spot(f, 4), spot(f, 5));
  QCOMPARE(rows(QStringLiteral("txtLatitude1")).size(), 5);
  QCOMPARE(rows(QStringLiteral("txtLatitude2")).size(), 1);
  QCOMPARE(rows(QStringLiteral("txtDistance2")),
           QStringList{QString::number(legNm(f, spot(f, 4), spot(f, 5)), 'g', 12)});
  // Waypoints count from 0 for A, so E is 4. It is the sixth pick, the start being the first.
  QCOMPARE(route()->waypoint(4)->child<platform::TextField>(QStringLiteral("txtLabel"))->text(), QStringLiteral("E"));
  // The picks did not pan the chart.
  QCOMPARE(f.map()->MainArea()->pos(), chartBefore);

  // The running total follows the pointer over the next leg.
  const QPointF next = spot(f, 6);
  mode == Global::MOBILE_MODE ? f.driver.touch(3, QStringLiteral("move"), next)
                              : f.driver.mouse(QStringLiteral("move"), next);
  f.driver.wait(32);
  // The legs are summed first and only the sum is cut to two decimals: 12.349 becomes 1234.9, then
  // 1234, then 12.34. Cutting leg by leg could lose up to a hundredth each time.
  const qreal running = std::trunc((total + legNm(f, spot(f, 5), next)) * 100) / 100;
  QCOMPARE(text(QStringLiteral("txtDistance")), QString::number(running, 'g', 12) + QStringLiteral(" nm"));
}

void TraceRouteTest::afterHTheNextPickEnds() {
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  startRoute(f);
  for (int i = 0; i <= 8; ++i)
    f.driver.tap(spot(f, i));
  // Nine taps make the start and A to H. The route stays open even with all eight waypoints set,
  // and the tenth tap is taken as the end, not as a ninth waypoint.
  QCOMPARE(route()->waypointCount(), 8);
  QVERIFY(!route()->hasEnd());
  const QPointF last = spot(f, 9);
  f.driver.tap(last);
  QVERIFY(route()->hasEnd());
  QVERIFY(!route()->picking());
  QCOMPARE(route()->endMark()->mapToScene(QPointF(0, 0)), last);
  QCOMPARE(rows(QStringLiteral("txtLatitude2")).size(), 5); // E, F, G, H and the end
  QCOMPARE(rows(QStringLiteral("txtDistance2")).last(), QString::number(legNm(f, spot(f, 8), last), 'g', 12));
  qreal total = 0;
  for (int i = 1; i <= 9; ++i)
    total += legNm(f, spot(f, i - 1), spot(f, i));
  QCOMPARE(text(QStringLiteral("txtDistance")), QString::number(std::trunc(total * 100) / 100, 'g', 12) + " nm");
  // Further presses on the chart are no picks.
  f.driver.tap(spot(f, 10));
  QCOMPARE(rows(QStringLiteral("txtLatitude2")).size(), 5);
}

void TraceRouteTest::endingWithTheButton_data() {
  QTest::addColumn<int>("waypoints");
  QTest::newRow("after C: the end takes C's place") << 3;
  QTest::newRow("before any waypoint: the end is the start") << 0;
  QTest::newRow("after H: the end takes H's place") << 8;
}

// Ending by the button: the end lies on the last placed point, that
// waypoint's icon goes, and the leg that followed the pointer is dropped.
void TraceRouteTest::endingWithTheButton() {
  QFETCH(int, waypoints);
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  startRoute(f);
  qreal total = 0;
  for (int i = 0; i <= waypoints; ++i) {
    f.driver.tap(spot(f, i));
    if (i)
      total += legNm(f, spot(f, i - 1), spot(f, i));
  }
  // Moving the pointer away gives the total a leg that was not picked. Without this move the test
  // couldn't tell whether ending the route drops it.
  f.driver.mouse(QStringLiteral("move"), f.centre() + QPointF(120, 70));
  f.driver.wait(32);
  QVERIFY(f.driver.tapName(QStringLiteral("RoutePlaning/btnEndRoute")));
  QVERIFY(route()->hasEnd());
  QVERIFY(!route()->picking());
  QCOMPARE(route()->endMark()->mapToScene(QPointF(0, 0)), spot(f, waypoints));
  const QList<routegpx::Point> points = route()->routePoints();
  // With 3 waypoints the end replaces C, and start, A, B and end make 4. With 8 it replaces H and
  // 9 remain. With none there is no waypoint to give up, so max keeps the start beside the end, 2
  // points.
  QCOMPARE(points.size(), std::max(waypoints, 1) + 1); // the last waypoint became the end
  QCOMPARE(points.last().name, QStringLiteral("End"));
  // The end gets its own row in the second column even when the first has room left. Its leg is 0
  // because it lies on the last placed point.
  QCOMPARE(rows(QStringLiteral("txtDistance2")).last(), QStringLiteral("0"));
  QCOMPARE(text(QStringLiteral("txtDistance")), QString::number(std::trunc(total * 100) / 100, 'g', 12) + " nm");
  QVERIFY(!route()->childByName(QStringLiteral("btnEndRoute"))->mouseEnabled());
}

// Clear leaves no figure of the old route behind, the total no more than
// the rows, whether the route was ended or still being picked.
void TraceRouteTest::clearingEmptiesEveryFigure_data() {
  QTest::addColumn<bool>("ended");
  QTest::newRow("while picking") << false;
  QTest::newRow("after End") << true;
}

void TraceRouteTest::clearingEmptiesEveryFigure() {
  QFETCH(bool, ended);
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  startRoute(f);
  f.driver.tap(spot(f, 0));
  f.driver.tap(spot(f, 1));
  if (ended)
    QVERIFY(f.driver.tapName(QStringLiteral("RoutePlaning/btnEndRoute")));
  // A total must be showing before Clear, or the emptiness checks below would also pass on a panel
  // that had shown nothing.
  const QString total = text(QStringLiteral("txtDistance"));
  QVERIFY2(total.endsWith(QStringLiteral(" nm")) && total != QStringLiteral("0 nm"), qPrintable(total));
  QVERIFY(f.driver.tapName(QStringLiteral("RoutePlaning/btnClearRoute")));
  // text() gives "(missing)" for a name it can't find, which is not empty, so a renamed field
  // fails here too.
  for (const char *name : {"txtDistance", "txtLatitude1", "txtLongitude1", "txtDistance1", "txtLatitude2",
                           "txtLongitude2", "txtDistance2"})
    QVERIFY2(text(QString::fromLatin1(name)).isEmpty(), name);
  QCOMPARE(route()->waypointCount(), 0);
  QVERIFY(!route()->hasStart());
  QCOMPARE(f.map()->TraceRouteArea()->findByName(QStringLiteral("AnchorIcon")), nullptr);
  QVERIFY(route()->childByName(QStringLiteral("mcStart"))->isVisible());
  QVERIFY(!route()->childByName(QStringLiteral("btnEndRoute"))->isVisible());
  QVERIFY(!route()->picking());
  // Back closes the planner; the next route starts afresh.
  QVERIFY(f.driver.tapName(QStringLiteral("RoutePlaning/btnBack")));
  QVERIFY(!route()->isVisible());
  QVERIFY(f.chart.toolsMenu->openEntry().isEmpty());
}

void TraceRouteTest::systemPointerGivesWayToTheCursor_data() {
  QTest::addColumn<QString>("tool");
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("close");
  QTest::newRow("route") << "btnRoute"
                         << "RoutePlaning/btnStart"
                         << "RoutePlaning/btnBack";
  QTest::newRow("range and bearing") << "btnRangeBearing"
                                     << "RangeAndBearing/btnStart"
                                     << "";
}

// With the mouse, a picking tool's finger cursor replaces the system pointer
// over the chart only, and the pointer comes back when the tool stops.
void TraceRouteTest::systemPointerGivesWayToTheCursor() {
  QFETCH(QString, tool);
  QFETCH(QString, start);
  QFETCH(QString, close);
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  platform::Stage *stage = platform::Stage::instance();
  QVERIFY(f.driver.tapName(QStringLiteral("ToolsMenu/btnTools")));
  QVERIFY(f.driver.tapName(QStringLiteral("ToolsMenu/") + tool));
  // Opening the tool is not enough to hide the pointer; that takes Start and then a move over the
  // chart.
  QVERIFY(!stage->systemPointerHidden());
  QVERIFY(f.driver.tapName(start));
  f.driver.mouse(QStringLiteral("move"), spot(f, 2));
  QVERIFY(stage->systemPointerHidden());
  // Over the right-hand menu, outside the chart: the pointer, not the cursor.
  f.driver.mouse(QStringLiteral("move"), QPointF(470, 160));
  QVERIFY(!stage->systemPointerHidden());
  f.driver.mouse(QStringLiteral("move"), spot(f, 3));
  QVERIFY(stage->systemPointerHidden());
  if (close.isEmpty())
    f.chart.toolsMenu->closeOpenTool();
  else
    QVERIFY(f.driver.tapName(close));
  QVERIFY(f.chart.toolsMenu->openEntry().isEmpty());
  QVERIFY(!stage->systemPointerHidden());
  // If the closed tool still followed the mouse, this move over the chart would hide the pointer
  // again.
  f.driver.mouse(QStringLiteral("move"), spot(f, 4));
  QVERIFY(!stage->systemPointerHidden());
}

// A route saved as GPX reads back the same with our reader and with
// gpsbabel, and opens again as the same route.
void TraceRouteTest::gpxRoundTrip() {
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  startRoute(f);
  for (int i = 0; i <= 3; ++i)
    f.driver.tap(spot(f, i));
  // This fifth tap would be D, but the button turns it into the end, which leaves the five points
  // start, A, B, C and end.
  f.driver.tap(spot(f, 1) + QPointF(40, -40));
  QVERIFY(f.driver.tapName(QStringLiteral("RoutePlaning/btnEndRoute")));
  const QList<routegpx::Point> points = route()->routePoints();
  QCOMPARE(points.size(), 5); // start, A, B, C, end
  QCOMPARE(points[1].name, QStringLiteral("A"));
  // The positions must be signed, with west negative. A route whose points had lost the sign would
  // still read back equal to itself, so the comparisons below would not notice.
  QVERIFY(points[0].latitude > 32.5 && points[0].latitude < 34);
  QVERIFY(points[0].longitude < -117 && points[0].longitude > -119.4);
  const QString path = f.store.filePath(QStringLiteral("route.gpx"));
  QVERIFY(route()->exportGpx(path));

  QList<routegpx::Point> ours;
  QString error;
  QVERIFY2(routegpx::readFile(path, &ours, &error), qPrintable(error));
  comparePoints(ours, points, 1e-6);

  // gpsbabel reads the saved route and writes it out again, so the format is also judged by a
  // separate program. Where it is not installed the test fails and does not skip.
  const QString gpsbabel = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
  QVERIFY2(!gpsbabel.isEmpty(), "gpsbabel is not installed (scripts/setup.sh installs it)");
  const QString out = f.store.filePath(QStringLiteral("babel.gpx"));
  QProcess babel;
  babel.start(gpsbabel, {QStringLiteral("-r"), QStringLiteral("-i"), QStringLiteral("gpx"), QStringLiteral("-f"), path,
                         QStringLiteral("-o"), QStringLiteral("gpx,gpxver=1.1"), QStringLiteral("-F"), out});
  // waitForFinished is also false when the program could not start or ran past 30 seconds. The
  // exit code has a meaning only after a normal exit, so both are checked next.
  QVERIFY(babel.waitForFinished(30000));
  QVERIFY2(babel.exitStatus() == QProcess::NormalExit && babel.exitCode() == 0,
           babel.readAllStandardError().constData());
  QList<routegpx::Point> theirs;
  QVERIFY2(routegpx::readFile(out, &theirs, &error), qPrintable(error));
  comparePoints(theirs, points, 1e-6);

  // Opened again, on a cleared planner: the same route, rows and total.
  const QString totalBefore = text(QStringLiteral("txtDistance"));
  route()->clear();
  QVERIFY2(route()->importGpx(out, &error), qPrintable(error));
  QVERIFY(route()->hasEnd());
  // These points come back through the planner and not straight from the reader, and get a wider
  // tolerance: 1e-4 degrees is about 11 metres of latitude, against about 11 centimetres for the
  // 1e-6 used on the files.
  comparePoints(route()->routePoints(), points, 1e-4);
  QCOMPARE(rows(QStringLiteral("txtLatitude1")).size(), 4);
  QCOMPARE(rows(QStringLiteral("txtLatitude2")).size(), 1);
}

void TraceRouteTest::legsRowsAndPointsAreTheExactPositions_data() {
  QTest::addColumn<int>("region");
  for (int i = 0; i < int(std::size(REGIONS)); ++i)
    QTest::newRow(REGIONS[i].name) << i;
}

// Each leg is the great-circle distance between the exact positions of its
// ends; each row writes its point's position with its own hemisphere; the
// route's points are those positions, signed.
void TraceRouteTest::legsRowsAndPointsAreTheExactPositions() {
  QFETCH(int, region);
  const Region &r = REGIONS[region];
  ChartFixture f;
  f.configure(LATLONG_ONLY, r);
  startRoute(f);
  // Off whole minutes, spread across the chart.
  const QPointF picks[] = {f.centre() + QPointF(-97.3, -52.9), f.centre() + QPointF(-31.1, 47.3),
                           f.centre() + QPointF(58.7, -11.9), f.centre() + QPointF(101.9, 37.7)};
  // Filled from Region::at as each point is tapped, so the expected positions depend neither on
  // the nav nor on what the planner stored.
  QList<Region::Position> exact;
  for (const QPointF &p : picks) {
    f.driver.tap(p);
    exact << r.at(f.onChart(p), f.area());
  }
  QVERIFY(f.driver.tapName(QStringLiteral("RoutePlaning/btnEndRoute")));
  const QStringList lats = rows(QStringLiteral("txtLatitude1")), longs = rows(QStringLiteral("txtLongitude1"));
  const QStringList legs = rows(QStringLiteral("txtDistance1"));
  // Ending replaces C in the route but leaves its row: the column still lists start, A, B and C,
  // while routePoints() gives start, A, B and end. exact[3] serves both, since C and the end lie
  // on the same spot.
  QCOMPARE(lats.size(), 4);
  for (int i = 0; i < 4; ++i) {
    // The rows are written text and get WRITTEN_TOLERANCE. The route's points are plain numbers
    // and are held to 1e-9 degrees further down.
    QVERIFY2(std::abs(readPosition(lats[i]) - exact[i].latitude) <= WRITTEN_TOLERANCE, qPrintable(lats[i]));
    QVERIFY2(std::abs(readPosition(longs[i]) - exact[i].longitude) <= WRITTEN_TOLERANCE, qPrintable(longs[i]));
    if (!i)
      continue;
    const double nm =
        seamanship::haversineNm(exact[i - 1].latitude, exact[i - 1].longitude, exact[i].latitude, exact[i].longitude);
    const double shown = legs[i].toDouble();
    QVERIFY2(nm - shown >= 0 && nm - shown < 0.01,
             qPrintable(QStringLiteral("leg %1: %2 shown, %3 exact").arg(i).arg(legs[i]).arg(nm, 0, 'f', 4)));
  }
  // The end took C's place: start, A, B, end.
  const QList<routegpx::Point> points = route()->routePoints();
  QCOMPARE(points.size(), 4);
  for (int i = 0; i < 4; ++i) {
    QVERIFY2(std::abs(points[i].latitude - exact[i].latitude) < 1e-9, qPrintable(QString::number(points[i].latitude)));
    QVERIFY2(std::abs(points[i].longitude - exact[i].longitude) < 1e-9,
             qPrintable(QString::number(points[i].longitude)));
  }
  // Opened again, the route's marks lie where they were picked.
  const QString path = f.store.filePath(QStringLiteral("signed.gpx"));
  QVERIFY(route()->exportGpx(path));
  route()->clear();
  QString error;
  QVERIFY2(route()->importGpx(path, &error), qPrintable(error));
  QVERIFY(route()->hasStart() && route()->hasEnd());
  const QPointF start = route()->startMark()->mapToScene(QPointF(0, 0));
  // A hundredth of a screen unit leaves room for rounding only. A lost sign or a swapped latitude
  // and longitude would put the mark far from its pick.
  QVERIFY2(QLineF(start, picks[0]).length() < 0.01, qPrintable(QStringLiteral("%1,%2").arg(start.x()).arg(start.y())));
}

void TraceRouteTest::gpxReaderRefuses_data() {
  QTest::addColumn<QByteArray>("document");
  // The route inside is valid, so the wrong root element alone must be enough for a refusal.
  QTest::newRow("not gpx") << QByteArray("<kml><rte><rtept lat=\"1\" lon=\"2\"/></rte></kml>");
  QTest::newRow("latitude out of range") << QByteArray("<gpx><rte><rtept lat=\"91\" lon=\"2\"/></rte></gpx>");
  // A plain conversion would turn "x" into 0, which is a valid latitude, so the reader must notice
  // the failed conversion itself.
  QTest::newRow("position not a number") << QByteArray("<gpx><rte><rtept lat=\"x\" lon=\"2\"/></rte></gpx>");
  // In GPX a wpt stands on its own and belongs to no route, so this document has a position but no
  // route point.
  QTest::newRow("no route") << QByteArray("<gpx><wpt lat=\"1\" lon=\"2\"/></gpx>");
  // The route is otherwise sound; the document type with its entity is what must be refused.
  QTest::newRow("document type with entities")
      << QByteArray("<!DOCTYPE gpx [<!ENTITY a \"aaaa\">]><gpx><rte><rtept lat=\"1\" lon=\"2\"><name>&a;</name>"
                    "</rtept></rte></gpx>");
  // One full position has been read by the time the text runs out, and that must not pass for a
  // route.
  QTest::newRow("cut short") << QByteArray("<gpx><rte><rtept lat=\"1\" lon=\"2\">");
}

void TraceRouteTest::gpxReaderRefuses() {
  QFETCH(QByteArray, document);
  QList<routegpx::Point> points;
  QString error;
  QVERIFY(!routegpx::read(document, &points, &error));
  QVERIFY(!error.isEmpty());
  QVERIFY(points.isEmpty() || !error.isEmpty());
}

FISHCHART_TEST_MAIN(TraceRouteTest)
#include "tst_traceroute.moc"

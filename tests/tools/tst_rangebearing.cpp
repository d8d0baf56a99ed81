#include "ChartFixture.h"
#include "Seamanship.h"

#include "tools/RangeAndBearing.h"
#include "tools/Tool.h"
#include "tools/ToolsMenu.h"

#include "platform/Stage.h"
#include "platform/TextField.h"

using namespace charttest;
using platform::DisplayObject;

namespace {
// A field of the chart screen's range and bearing panel.
QString text(const char *name) {
  auto *tool = qobject_cast<RangeAndBearing *>(
      platform::Stage::instance()->root()->findByName(QStringLiteral("RangeAndBearing")));
  auto *f = tool ? tool->child<platform::TextField>(QString::fromLatin1(name)) : nullptr;
  return f ? f->text() : QStringLiteral("(missing)");
}

// What the panel must read for a line between two screen points.
// The course the panel must read for a line between two screen points.
QString expectedCourse(const ChartFixture &f, QPointF from, QPointF to) {
  DisplayObject *main = f.map()->MainArea();
  const QPointF a = main->mapFromScene(from), b = main->mapFromScene(to);
  return QString::number(qFloor(RangeAndBearing::bearing(f.nav()->getLatitude(a.y()), f.nav()->getLongitude(a.x()),
                                                         f.nav()->getLatitude(b.y()), f.nav()->getLongitude(b.x())) +
                                0.5));
}

QString expectedDistance(const ChartFixture &f, QPointF from, QPointF to) {
  DisplayObject *main = f.map()->MainArea();
  const QPointF a = main->mapFromScene(from), b = main->mapFromScene(to);
  return RangeAndBearing::distanceText(
      RangeAndBearing::distanceNm(f.nav()->getLatitude(a.y()), f.nav()->getLongitude(a.x()),
                                  f.nav()->getLatitude(b.y()), f.nav()->getLongitude(b.x())));
}
} // namespace

class RangeAndBearingTest : public QObject {
  Q_OBJECT
private slots:
  void cleanup() { Global::setRunMode(Global::PC_MODE); }
  void distance_data();
  void distance();
  void bearing_data();
  void bearing();
  void measuresInBothRunModes_data();
  void measuresInBothRunModes();
  void resultStaysUntilStartClearOrBack_data();
  void resultStaysUntilStartClearOrBack();
  void measuresFromTheBoat();
  void followsTheFingerOverTheExactPositions_data();
  void followsTheFingerOverTheExactPositions();
  void marksKeepTheirSizeWhenZoomed();
  void menuOpensOneToolAndBackClosesIt();
};

void RangeAndBearingTest::distance_data() {
  QTest::addColumn<qreal>("lat1");
  QTest::addColumn<qreal>("lon1");
  QTest::addColumn<qreal>("lat2");
  QTest::addColumn<qreal>("lon2");
  QTest::addColumn<QString>("text");
  QTest::newRow("1 degree of latitude, one meridian") << 33.0 << 118.0 << 34.0 << 118.0 << " - 60.05 NAUTICAL MILE ";
  QTest::newRow("1 degree of longitude at 32") << 32.0 << 118.0 << 32.0 << 119.0 << " - 50.93 NAUTICAL MILE ";
  QTest::newRow("same point") << 32.5 << 117.5 << 32.5 << 117.5 << " - 0 NAUTICAL MILE ";
}

void RangeAndBearingTest::distance() {
  QFETCH(qreal, lat1);
  QFETCH(qreal, lon1);
  QFETCH(qreal, lat2);
  QFETCH(qreal, lon2);
  QFETCH(QString, text);
  QCOMPARE(RangeAndBearing::distanceText(RangeAndBearing::distanceNm(lat1, lon1, lat2, lon2)), text);
  // The distance does not depend on the direction it is measured in.
  QCOMPARE(RangeAndBearing::distanceNm(lat2, lon2, lat1, lon1), RangeAndBearing::distanceNm(lat1, lon1, lat2, lon2));
}

void RangeAndBearingTest::bearing_data() {
  QTest::addColumn<qreal>("lat1");
  QTest::addColumn<qreal>("lon1");
  QTest::addColumn<qreal>("lat2");
  QTest::addColumn<qreal>("lon2");
  QTest::addColumn<qreal>("exact"); // 0: the test's own rhumb line
  QTest::newRow("due north") << 33.1 << -118.2 << 33.6 << -118.2 << 360.0;
  QTest::newRow("due south") << 33.6 << -118.2 << 33.1 << -118.2 << 180.0;
  QTest::newRow("due east") << 33.1 << -118.2 << 33.1 << -117.3 << 90.0;
  QTest::newRow("due west") << -33.1 << 151.2 << -33.1 << 150.4 << 270.0;
  QTest::newRow("east across 180 degrees") << 10.0 << 179.9 << 10.0 << -179.9 << 90.0;
  QTest::newRow("north-west at 33 N") << 33.123 << -117.456 << 33.789 << -118.321 << 0.0;
  QTest::newRow("south-east across the equator and 0") << 0.41 << -0.37 << -0.29 << 0.53 << 0.0;
  QTest::newRow("south-west in the south and east") << -33.21 << 151.37 << -34.07 << 150.62 << 0.0;
}

void RangeAndBearingTest::bearing() {
  QFETCH(qreal, lat1);
  QFETCH(qreal, lon1);
  QFETCH(qreal, lat2);
  QFETCH(qreal, lon2);
  QFETCH(qreal, exact);
  const qreal b = RangeAndBearing::bearing(lat1, lon1, lat2, lon2);
  const qreal expected = exact ? exact : seamanship::rhumbCourse(lat1, lon1, lat2, lon2);
  QVERIFY2(qAbs(b - expected) < 1e-9, qPrintable(QString::number(b, 'f', 9)));
}

void RangeAndBearingTest::measuresInBothRunModes_data() {
  QTest::addColumn<QString>("mode");
  QTest::newRow("touch") << Global::MOBILE_MODE;
  QTest::newRow("mouse") << Global::PC_MODE;
}

// Start, press on the chart, move: the line follows and the panel reads the
// bearing and distance.
void RangeAndBearingTest::measuresInBothRunModes() {
  QFETCH(QString, mode);
  Global::setRunMode(mode);
  const bool touch = mode == Global::MOBILE_MODE;
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  QVERIFY(f.driver.tapName(QStringLiteral("ToolsMenu/btnTools")));
  QVERIFY(f.driver.tapName(QStringLiteral("ToolsMenu/btnRangeBearing")));
  RangeAndBearing *tool = f.chart.rangeAndBearing;
  QVERIFY(tool->isVisible());
  QCOMPARE(text("txtDistance"), QStringLiteral("SELECT FIRST POINT"));
  QVERIFY(f.driver.tapName(QStringLiteral("RangeAndBearing/btnStart")));
  QVERIFY(tool->childByName(QStringLiteral("btnEnd"))->isVisible());
  QVERIFY(!tool->childByName(QStringLiteral("btnStart"))->isVisible());

  const QPointF a = f.centre() - QPointF(60, 40), b = f.centre() + QPointF(0, 40);
  const QPointF chartBefore = f.map()->MainArea()->pos();
  touch ? f.driver.touch(0, QStringLiteral("begin"), a) : f.driver.mouse(QStringLiteral("down"), a);
  QVERIFY(tool->startMark());
  for (int i = 1; i <= 4; ++i) {
    const QPointF p = a + (b - a) * i / 4;
    touch ? f.driver.touch(0, QStringLiteral("move"), p) : f.driver.mouse(QStringLiteral("move"), p);
    f.driver.wait(16);
  }
  // The press measured; it did not pan the chart.
  QCOMPARE(f.map()->MainArea()->pos(), chartBefore);
  QCOMPARE(text("txtDistance"), expectedDistance(f, a, b));
  QVERIFY(text("txtDistance") != QStringLiteral(" - 0 NAUTICAL MILE "));
  QCOMPARE(text("txtDegree"), expectedCourse(f, a, b));
  QCOMPARE(text("txtDL"), QStringLiteral("o"));
  // The line reaches the pointer.
  const QRectF line = tool->line()->getBounds();
  QVERIFY2(line.adjusted(-3, -3, 3, 3).contains(b),
           qPrintable(QStringLiteral("%1,%2 %3x%4").arg(line.x()).arg(line.y()).arg(line.width()).arg(line.height())));
  QVERIFY(tool->cursor()->isVisible());

  touch ? f.driver.touch(0, QStringLiteral("end"), b) : f.driver.mouse(QStringLiteral("up"), b);
}

void RangeAndBearingTest::resultStaysUntilStartClearOrBack_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<bool>("taps");
  QTest::addColumn<QString>("ender");
  for (const QString &mode : {Global::MOBILE_MODE, Global::PC_MODE})
    for (bool taps : {false, true})
      for (const char *ender : {"btnStart", "btnClear", "btnBack"})
        QTest::addRow("%s, %s, then %s", qPrintable(mode), taps ? "two taps" : "a drag", ender)
            << mode << taps << QString::fromLatin1(ender);
}

// The points are set by a drag or by a tap each; once the finger or the
// button lifts the line, its marks and the figures stay, the chart taking
// presses again, until the next Start, Clear or Back.
void RangeAndBearingTest::resultStaysUntilStartClearOrBack() {
  QFETCH(QString, mode);
  QFETCH(bool, taps);
  QFETCH(QString, ender);
  Global::setRunMode(mode);
  const bool touch = mode == Global::MOBILE_MODE;
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  RangeAndBearing *tool = f.chart.rangeAndBearing;
  f.chart.toolsMenu->openTool(QStringLiteral("btnRangeBearing"));
  QVERIFY(f.driver.tapName(QStringLiteral("RangeAndBearing/btnStart")));
  const QPointF a = f.centre() - QPointF(70, 30), b = f.centre() + QPointF(40, 45);
  auto down = [&](QPointF p) {
    touch ? f.driver.touch(0, QStringLiteral("begin"), p) : f.driver.mouse(QStringLiteral("down"), p);
  };
  auto move = [&](QPointF p) {
    touch ? f.driver.touch(0, QStringLiteral("move"), p) : f.driver.mouse(QStringLiteral("move"), p);
  };
  auto up = [&](QPointF p) {
    touch ? f.driver.touch(0, QStringLiteral("end"), p) : f.driver.mouse(QStringLiteral("up"), p);
  };
  if (taps) {
    down(a);
    up(a);
    f.driver.wait(16);
    // One tap sets the first point; the tool waits for the second.
    QVERIFY(tool->startMark());
    QVERIFY(!tool->endMark());
    QVERIFY(tool->picking());
    down(b);
    f.driver.wait(16);
    up(b);
  } else {
    down(a);
    for (int i = 1; i <= 4; ++i) {
      move(a + (b - a) * i / 4);
      f.driver.wait(16);
    }
    up(b);
  }
  const QString distance = expectedDistance(f, a, b), course = expectedCourse(f, a, b);
  auto resultShown = [&] {
    return tool->startMark() && tool->endMark() && tool->line() && text("txtDistance") == distance &&
           text("txtDegree") == course && text("txtDL") == QStringLiteral("o");
  };
  QVERIFY2(resultShown(), qPrintable(text("txtDistance") + QStringLiteral(" / ") + distance));
  QCOMPARE(tool->endMark()->mapToScene(QPointF(0, 0)), b);
  QVERIFY(!tool->picking());
  QVERIFY(tool->childByName(QStringLiteral("btnStart"))->isVisible());
  QVERIFY(tool->childByName(QStringLiteral("btnClear"))->isVisible());

  // Time, pointer moves and presses on the chart leave it be.
  f.driver.wait(2000);
  move(f.centre());
  f.driver.wait(16);
  down(f.centre() + QPointF(10, 60));
  up(f.centre() + QPointF(10, 60));
  f.driver.wait(500);
  QVERIFY(resultShown());
  QVERIFY(!tool->picking());

  QVERIFY(f.driver.tapName(QStringLiteral("RangeAndBearing/") + ender));
  QVERIFY(!tool->startMark() && !tool->endMark() && !tool->line());
  QCOMPARE(text("txtDegree"), QString());
  QCOMPARE(tool->picking(), ender == QStringLiteral("btnStart"));
  QCOMPARE(tool->isVisible(), ender != QStringLiteral("btnBack"));
  if (tool->isVisible())
    QCOMPARE(text("txtDistance"), QStringLiteral("SELECT FIRST POINT"));
}

// With the boat's position known, one tap on Boat and one on the chart give
// the distance and bearing from the boat, and the end mark stays.
void RangeAndBearingTest::measuresFromTheBoat() {
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  RangeAndBearing *tool = f.chart.rangeAndBearing;
  f.chart.toolsMenu->openTool(QStringLiteral("btnRangeBearing"));
  QVERIFY(!tool->startFromBoat()); // no fix yet
  QVERIFY(!tool->startMark());

  f.map()->BoatArea()->show();
  f.map()->BoatIcon()->show();
  f.map()->BoatIcon()->setPos(-80, 30);
  const QPointF boat = f.map()->BoatIcon()->mapToScene(QPointF(0, 0));
  QVERIFY(f.driver.tapName(QStringLiteral("RangeAndBearing/btnBoat")));
  QVERIFY(tool->startMark());
  const QPointF target = f.centre() + QPointF(70, -50);
  f.driver.tap(target);
  QVERIFY(tool->endMark());
  QCOMPARE(tool->startMark()->mapToScene(QPointF(0, 0)), boat);
  QCOMPARE(tool->endMark()->mapToScene(QPointF(0, 0)), target);
  QCOMPARE(text("txtDistance"), expectedDistance(f, boat, target));
  QCOMPARE(text("txtDegree"), expectedCourse(f, boat, target));
  QVERIFY(!tool->picking());
  // The measurement stays until cleared.
  f.driver.wait(500);
  QVERIFY(tool->endMark());
  tool->clear();
  QVERIFY(!tool->endMark() && !tool->startMark());
  QCOMPARE(text("txtDistance"), QStringLiteral("SELECT FIRST POINT"));
}

void RangeAndBearingTest::followsTheFingerOverTheExactPositions_data() {
  QTest::addColumn<int>("region");
  for (int i = 0; i < int(std::size(REGIONS)); ++i)
    QTest::newRow(REGIONS[i].name) << i;
}

// One finger move of seven points, none on a whole minute: at each the panel
// reads the great-circle distance and the rhumb-line course between the
// exact positions of the two points.
void RangeAndBearingTest::followsTheFingerOverTheExactPositions() {
  QFETCH(int, region);
  const Region &r = REGIONS[region];
  Global::setRunMode(Global::MOBILE_MODE);
  ChartFixture f;
  f.configure(LATLONG_ONLY, r);
  f.chart.toolsMenu->openTool(QStringLiteral("btnRangeBearing"));
  QVERIFY(f.driver.tapName(QStringLiteral("RangeAndBearing/btnStart")));
  const QPointF a = f.centre() + QPointF(-83.3, -41.7);
  f.driver.touch(0, QStringLiteral("begin"), a);
  QVERIFY(f.chart.rangeAndBearing->startMark());
  const Region::Position from = r.at(f.onChart(a), f.area());
  for (int i = 1; i <= 7; ++i) {
    // Round a bend: each step turns the line and lengthens it unevenly.
    const QPointF p = a + QPointF(23.7 * i, 61.3 * std::sin(i * 0.61));
    f.driver.touch(0, QStringLiteral("move"), p);
    f.driver.wait(16);
    const Region::Position to = r.at(f.onChart(p), f.area());
    const double nm = seamanship::haversineNm(from.latitude, from.longitude, to.latitude, to.longitude);
    const double course = seamanship::rhumbCourse(from.latitude, from.longitude, to.latitude, to.longitude);
    const QString shown = text("txtDistance");
    QVERIFY2(shown.startsWith(QStringLiteral(" - ")) && shown.endsWith(QStringLiteral(" NAUTICAL MILE ")),
             qPrintable(shown));
    const double shownNm = shown.mid(3, shown.size() - 3 - 15).toDouble();
    QVERIFY2(nm - shownNm >= 0 && nm - shownNm < 0.01,
             qPrintable(QStringLiteral("point %1: %2 shown, %3 exact").arg(i).arg(shown).arg(nm, 0, 'f', 4)));
    bool ok = false;
    const double shownCourse = text("txtDegree").toDouble(&ok);
    QVERIFY(ok);
    QVERIFY2(seamanship::courseDifference(shownCourse, course) <= 0.5,
             qPrintable(QStringLiteral("point %1: %2 shown, %3 exact").arg(i).arg(shownCourse).arg(course, 0, 'f', 3)));
  }
  f.driver.touch(0, QStringLiteral("end"), a);
}

void RangeAndBearingTest::marksKeepTheirSizeWhenZoomed() {
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  RangeAndBearing *tool = f.chart.rangeAndBearing;
  f.chart.toolsMenu->openTool(QStringLiteral("btnRangeBearing"));
  tool->start();
  f.driver.mouse(QStringLiteral("down"), f.centre());
  const QSizeF before = tool->startMark()->getBounds().size();
  f.chart.zoom->ResizeMap(2);
  f.chart.zoom->ShowActualMap();
  f.driver.wait(1000);
  const qreal scale = f.map()->MainContainerArea()->scaleX();
  QVERIFY(scale > 1);
  QCOMPARE(tool->startMark()->scaleX(), 1 / scale);
  QCOMPARE(tool->line()->scaleY(), 1 / scale);
  const QSizeF after = tool->startMark()->getBounds().size();
  QVERIFY(qAbs(after.width() - before.width()) < 0.5);
  f.driver.mouse(QStringLiteral("up"), f.centre());
}

void RangeAndBearingTest::menuOpensOneToolAndBackClosesIt() {
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  ToolsMenu *menu = f.chart.toolsMenu;
  RangeAndBearing *tool = f.chart.rangeAndBearing;
  QVERIFY(!menu->listShown());
  QVERIFY(f.driver.tapName(QStringLiteral("ToolsMenu/btnTools")));
  QVERIFY(menu->listShown());
  QVERIFY(f.driver.tapName(QStringLiteral("ToolsMenu/btnRangeBearing")));
  QVERIFY(!menu->listShown());
  QCOMPARE(menu->openEntry(), QStringLiteral("btnRangeBearing"));

  // A second tool opened closes the first.
  struct Other : Tool {
    bool open = false;
    void activate() override { open = true; }
    void deactivate() override { open = false; }
    bool isActive() const override { return open; }
  } other;
  bool &otherOpen = other.open;
  menu->addTool(QStringLiteral("other"), other);
  menu->openTool(QStringLiteral("other"));
  QVERIFY(otherOpen);
  QVERIFY(!tool->isVisible());
  menu->openTool(QStringLiteral("btnRangeBearing"));
  QVERIFY(!otherOpen);
  QVERIFY(tool->isVisible());

  // The panel's Back closes it, measurement and all.
  tool->start();
  f.driver.mouse(QStringLiteral("down"), f.centre());
  QVERIFY(f.driver.tapName(QStringLiteral("RangeAndBearing/btnBack")));
  QVERIFY(!tool->isVisible());
  QVERIFY(!tool->startMark());
  QVERIFY(menu->openEntry().isEmpty());
  f.driver.mouse(QStringLiteral("up"), f.centre());

  // So does the device's Back key.
  menu->openTool(QStringLiteral("btnRangeBearing"));
  f.driver.key(Qt::Key_Back);
  QVERIFY(!tool->isVisible());
  QVERIFY(menu->openEntry().isEmpty());
}

FISHCHART_TEST_MAIN(RangeAndBearingTest)
#include "tst_rangebearing.moc"

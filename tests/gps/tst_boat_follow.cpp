// Follow the boat: the chart keeps the boat at the window's centre through
// a replayed track, a zoom keeps following, a pan by the user ends it.

#include "../chart/ChartFixture.h"

#include "chart/BoatFollow.h"
#include "chart/MapHeader.h"
#include "gps/GPSLocation.h"

#include "platform/Clock.h"

using namespace charttest;
using platform::DisplayObject;

namespace {

void advance(qint64 ms) {
  platform::Clock::instance().advance(ms);
  QCoreApplication::processEvents();
}

// Where every fix put the boat on the screen, and where the chart proper lay.
struct Fixes {
  QList<QPointF> onScreen, chartAt;
  qreal latitude = 0, longitude = 0; // the last
  explicit Fixes(ChartFixture &f) {
    QObject::connect(f.map(), &MapArea::boatFixed, &f.session, [this, &f](qreal lat, qreal lon) {
      onScreen << boatOnScreen(f, lat, lon);
      chartAt << f.map()->MainArea()->pos();
      latitude = lat;
      longitude = lon;
    });
  }
  static QPointF boatOnScreen(const ChartFixture &f, qreal latitude, qreal longitude) {
    return f.map()->MainArea()->mapToScene(WORKED_EXAMPLE.chartPoint({latitude, longitude}, f.area()));
  }
};

DisplayObject *followButton(const ChartFixture &f) {
  return f.chart.mapHeader->childByName(QStringLiteral("mcFollowIcon"));
}

void tapFollow(ChartFixture &f) { f.driver.tap(followButton(f)->sceneBoundingRect().center()); }

void zoomTo(ChartFixture &f, int level) {
  f.chart.zoom->ResizeMap(level);
  f.chart.zoom->ShowActualMap();
  f.driver.wait(ZoomMap::COMMIT_MS + 100);
}

} // namespace

class BoatFollowTest : public QObject {
  Q_OBJECT
private slots:
  void init() { platform::AppSettings::setPositionSource(QStringLiteral("nmea-file:" NMEA_LOG)); }
  void cleanup() {
    platform::AppSettings::setPositionSource(QString());
    Global::setRunMode(Global::PC_MODE);
  }

  void boatStaysAtTheCentre_data() {
    QTest::addColumn<int>("level");
    QTest::newRow("scale 1") << 0;
    QTest::newRow("scale 4") << 3;
  }
  // At scale 1 the chart fits the window and cannot pan: following leaves it
  // where it is, the boat crosses it, and the first zoom in brings the boat
  // to the centre. At scale 4 the boat stays at the centre fix after fix.
  void boatStaysAtTheCentre() {
    QFETCH(int, level);
    ChartFixture f;
    f.configure(LATLONG_ONLY);
    advance(0);
    QVERIFY(f.chart.follow->available());
    QCOMPARE(followButton(f)->currentFrame(), 1);
    if (level)
      zoomTo(f, level);
    tapFollow(f);
    QVERIFY(f.chart.follow->isOn());
    QCOMPARE(followButton(f)->currentFrame(), 2);
    Fixes fixes(f);
    // The demo log: 24 knots west-north-west, a fix every 10 s, a silence of
    // 45 s and a last leg north-north-west, some 18 minutes in all.
    for (int s = 0; s < 20 * 60; ++s)
      advance(1000);
    QVERIFY2(fixes.onScreen.size() > 90, qPrintable(QString::number(fixes.onScreen.size())));
    const QPointF centre = f.centre();
    for (int i = 0; i < fixes.onScreen.size(); ++i) {
      const QPointF at = fixes.onScreen[i];
      if (level) {
        QVERIFY2(QLineF(at, centre).length() < 1, qPrintable(QStringLiteral("fix %1 at %2,%3, centre %4,%5")
                                                                 .arg(i)
                                                                 .arg(at.x())
                                                                 .arg(at.y())
                                                                 .arg(centre.x())
                                                                 .arg(centre.y())));
      } else {
        QCOMPARE(fixes.chartAt[i], QPointF(0, 0));
        QVERIFY(f.map()->MaskArea().translated(centre).contains(at)); // in view
      }
    }
    // Some 13 km of track, 25 pixels of the chart: at scale 1 the boat
    // crossed the window, at scale 4 the chart moved under it.
    if (level)
      QVERIFY(QLineF(fixes.chartAt.first(), fixes.chartAt.last()).length() > 15);
    else
      QVERIFY(QLineF(fixes.onScreen.first(), fixes.onScreen.last()).length() > 15);
    QVERIFY(f.chart.follow->isOn());
    if (!level) {
      // The log has ended: the commit of the zoom alone centres the boat.
      const int seen = int(fixes.onScreen.size());
      for (int i = 0; i < 3; ++i)
        QVERIFY(f.driver.tapName(QStringLiteral("ZoomMap/mcPlus")));
      f.driver.wait(ZoomMap::COMMIT_MS + 100);
      QCOMPARE(f.map()->MainContainerArea()->scaleX(), 4.0);
      QCOMPARE(fixes.onScreen.size(), seen);
      const QPointF boat = Fixes::boatOnScreen(f, fixes.latitude, fixes.longitude);
      QVERIFY2(QLineF(boat, centre).length() < 1, qPrintable(QStringLiteral("%1,%2").arg(boat.x()).arg(boat.y())));
    }
  }

  void gestures_data() {
    QTest::addColumn<bool>("touch");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("follows");
    QTest::newRow("a finger's pan ends it") << true << "pan" << false;
    QTest::newRow("a mouse drag ends it") << false << "pan" << false;
    QTest::newRow("a tap keeps it") << true << "tap" << true;
    QTest::newRow("a click keeps it") << false << "tap" << true;
    QTest::newRow("a pinch keeps it") << true << "pinch" << true;
  }
  void gestures() {
    QFETCH(bool, touch);
    QFETCH(QString, gesture);
    QFETCH(bool, follows);
    Global::setRunMode(touch ? Global::MOBILE_MODE : Global::PC_MODE);
    ChartFixture f;
    f.configure(LATLONG_ONLY);
    advance(0);
    zoomTo(f, 3);
    tapFollow(f);
    QVERIFY(f.chart.follow->isOn());
    Fixes fixes(f);
    advance(10000);
    QCOMPARE(fixes.onScreen.size(), 1);
    QVERIFY(QLineF(fixes.onScreen.last(), f.centre()).length() < 1);

    const QPointF from = f.centre() + QPointF(-60, 40);
    if (gesture == u"pan") {
      if (touch) {
        f.driver.touch(0, QStringLiteral("begin"), from);
        for (int i = 1; i <= 5; ++i)
          f.driver.touch(0, QStringLiteral("move"), from + QPointF(10 * i, -6 * i));
        f.driver.touch(0, QStringLiteral("end"), from + QPointF(50, -30));
      } else {
        f.driver.mouse(QStringLiteral("down"), from);
        for (int i = 1; i <= 5; ++i) {
          f.driver.mouse(QStringLiteral("move"), from + QPointF(10 * i, -6 * i));
          f.driver.wait(16);
        }
        f.driver.mouse(QStringLiteral("up"), from + QPointF(50, -30));
      }
    } else if (gesture == u"tap") {
      // Held still for a few frames: the mouse is read on each.
      if (touch) {
        f.driver.touch(0, QStringLiteral("begin"), from);
        f.driver.touch(0, QStringLiteral("end"), from);
      } else {
        f.driver.mouse(QStringLiteral("down"), from);
        f.driver.wait(50);
        f.driver.mouse(QStringLiteral("up"), from);
      }
    } else {
      // The first finger drags a little before the second comes down.
      f.driver.touch(0, QStringLiteral("begin"), from);
      f.driver.touch(0, QStringLiteral("move"), from + QPointF(3, 2));
      f.driver.touch(1, QStringLiteral("begin"), from + QPointF(60, 0));
      f.driver.touch(1, QStringLiteral("move"), from + QPointF(160, 0));
      f.driver.touch(1, QStringLiteral("end"), from + QPointF(160, 0));
      f.driver.touch(0, QStringLiteral("end"), from);
      f.driver.wait(ZoomMap::COMMIT_MS + 100);
      QVERIFY(f.map()->MainContainerArea()->scaleX() > 4.9);
    }
    QCOMPARE(f.chart.follow->isOn(), follows);
    QCOMPARE(followButton(f)->currentFrame(), follows ? 2 : 1);
    const QPointF left = f.map()->MainArea()->pos();
    if (gesture == u"pan")
      QVERIFY2(left != fixes.chartAt.last(), "the pan did not move the chart");
    advance(20000);
    QCOMPARE(fixes.onScreen.size(), 3);
    if (follows) {
      QVERIFY(QLineF(fixes.onScreen.last(), f.centre()).length() < 1);
    } else {
      // The chart stays where the user left it; the boat goes on across it.
      QCOMPARE(f.map()->MainArea()->pos(), left);
      QVERIFY(QLineF(fixes.onScreen.last(), f.centre()).length() > 10);
    }
  }

  // Before the first fix there is nothing to follow: the button is dimmed
  // and a tap leaves it so; the first fix makes it a button.
  void noFixNothingToFollow() {
    platform::AppSettings::setPositionSource(QString());
    ChartFixture f;
    f.configure(LATLONG_ONLY);
    delete f.chart.gps;
    auto *gps = new GPSLocation(*f.map(), *f.chart.pointer, [](QObject *) { return nullptr; });
    zoomTo(f, 3);
    QVERIFY(!f.chart.follow->available());
    QCOMPARE(followButton(f)->currentFrame(), 3);
    tapFollow(f);
    QVERIFY(!f.chart.follow->isOn());
    QCOMPARE(followButton(f)->currentFrame(), 3);
    QCOMPARE(f.map()->MainArea()->pos(), QPointF(0, 0));
    gps->geolocationUpdateHandler(33.0, -117.8);
    QCOMPARE(followButton(f)->currentFrame(), 1);
    QCOMPARE(f.map()->MainArea()->pos(), QPointF(0, 0));
    tapFollow(f);
    QVERIFY(f.chart.follow->isOn());
    QCOMPARE(followButton(f)->currentFrame(), 2);
    const QPointF boat = Fixes::boatOnScreen(f, 33.0, -117.8);
    QVERIFY2(QLineF(boat, f.centre()).length() < 1, qPrintable(QStringLiteral("%1,%2").arg(boat.x()).arg(boat.y())));
    // A second tap ends following and leaves the chart where it is.
    tapFollow(f);
    QVERIFY(!f.chart.follow->isOn());
    QCOMPARE(followButton(f)->currentFrame(), 1);
    gps->geolocationUpdateHandler(33.1, -117.9);
    QVERIFY(QLineF(Fixes::boatOnScreen(f, 33.1, -117.9), f.centre()).length() > 10);
  }
};

FISHCHART_TEST_MAIN(BoatFollowTest)
#include "tst_boat_follow.moc"

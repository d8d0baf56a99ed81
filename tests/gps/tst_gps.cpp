/*
 * Tests the path of a boat's position from its source to the chart: the text that names a source
 * is parsed, sentences or messages become fixes or counted drops, and fixes move, turn, grey or
 * hide the boat. The parser tests hand single lines straight to a source, the replay and link
 * tests run one from a temporary log or a loopback socket, and the chart tests build a
 * ChartFixture and often put in a GPSLocation of their own. Timers run on the virtual clock, which
 * a test has to advance by hand, while socket traffic needs real time and is waited for with the
 * QTRY macros.
 */
#include "../chart/ChartFixture.h"
#include "GpsTestSupport.h"

#include "gps/GPSLocation.h"
#include "gps/LinkSources.h"
#include "gps/NmeaFileSource.h"
#include "gps/PositionSourceAddress.h"

#include "shell/DebugWindow.h"

#include "platform/Clock.h"
#include "platform/TextField.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

using namespace charttest;
using gpstest::nmea;
using gpstest::rmc;
using platform::DisplayObject;

namespace {

// The device's location service when the user has denied access to it.
class DeniedSource : public QGeoPositionInfoSource {
public:
  using QGeoPositionInfoSource::QGeoPositionInfoSource;
  // Counts the calls of startUpdates, so a test can tell a second attempt on this object from a
  // new object.
  int starts = 0;
  // An invalid position, so no earlier fix can put a boat on the chart.
  QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
  PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
  int minimumUpdateInterval() const override { return 0; }
  Error error() const override { return AccessError; }
  // Refuses at once: the signal goes out inside the call, so a directly connected listener knows
  // of the refusal before startUpdates returns.
  void startUpdates() override {
    ++starts;
    emit errorOccurred(AccessError);
  }
  void stopUpdates() override {}
  void requestUpdate(int) override { emit errorOccurred(AccessError); }
};

// Moves the virtual clock and then runs the event loop, so that what the timers queued is
// delivered before the caller checks. advance(0) lets no time pass but still gives work that is
// due now its turn.
void advance(qint64 ms) {
  platform::Clock::instance().advance(ms);
  QCoreApplication::processEvents();
}

// The status shown beside the readout. A missing field gives a text of its own, since an empty one
// would pass the checks that expect no status.
QString gpsStatus(const ChartFixture &f) {
  auto *field = f.chart.pointer->child<platform::TextField>(QStringLiteral("txtGPSStatus"));
  return field ? field->text() : QStringLiteral("(no field)");
}

// The frame of the boat's picture: the stale test expects 1 for a live fix and 2 for a lost one.
// The child mcBoat has to exist, as its pointer is used unchecked.
int boatLook(const ChartFixture &f) {
  return f.chart.map->BoatIcon()->childByName(QStringLiteral("mcBoat"))->currentFrame();
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// and _data. Tests build their own sources and fixtures, but the virtual clock, the position
// source setting and DebugWindow::inst outlive a test. Times are therefore steps from the present,
// not absolute clock readings.
class GpsTest : public QObject {
  Q_OBJECT
private slots:
  // Runs after each row, failed ones too, so the log that the stale test names in the setting does
  // not become the source of the next chart.
  void cleanup() { platform::AppSettings::setPositionSource(QString()); }

  // In the rows that are not valid, kind, host and port are fillers that the test never reads.
  void sourceAddress_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("device") << "device" << true << int(PositionSourceAddress::Device) << "" << 0;
    QTest::newRow("tcp") << "nmea-tcp://10.0.0.1:10110" << true << int(PositionSourceAddress::NmeaTcp) << "10.0.0.1"
                         << 10110;
    // UDP may leave the host out, as it listens; the TCP row without a host below must fail, as it
    // has nobody to call.
    QTest::newRow("udp, every address") << "nmea-udp://:10110" << true << int(PositionSourceAddress::NmeaUdp) << ""
                                        << 10110;
    // Without a port the kind's own default is filled in: 2947 here, 3000 for signalk. nmea-tcp
    // has no default, so its row without a port is refused.
    QTest::newRow("gpsd default port") << "gpsd://localhost" << true << int(PositionSourceAddress::Gpsd) << "localhost"
                                       << 2947;
    QTest::newRow("signalk") << "signalk://boat.local:3443" << true << int(PositionSourceAddress::SignalK)
                             << "boat.local" << 3443;
    QTest::newRow("signalk default port")
        << "signalk://boat" << true << int(PositionSourceAddress::SignalK) << "boat" << 3000;
    QTest::newRow("tcp without port") << "nmea-tcp://host" << false << 0 << "" << 0;
    QTest::newRow("tcp without host") << "nmea-tcp://:10110" << false << 0 << "" << 0;
    // 70000 is above 65535. Cut down to 16 bits it would pass as port 4464, so the range has to be
    // checked before the number is narrowed.
    QTest::newRow("port out of range") << "nmea-tcp://host:70000" << false << 0 << "" << 0;
    QTest::newRow("a path") << "gpsd://host:2947/x" << false << 0 << "" << 0;
    QTest::newRow("unknown kind") << "serial:///dev/ttyUSB0" << false << 0 << "" << 0;
    QTest::newRow("empty") << "" << false << 0 << "" << 0;
    // Well formed, yet refused: parsing also looks at whether the log is there.
    QTest::newRow("missing file") << "nmea-file:/no/such/log.nmea" << false << 0 << "" << 0;
  }
  void sourceAddress() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    PositionSourceAddress address;
    QString error;
    QCOMPARE(PositionSourceAddress::parse(text, &address, &error), valid);
    if (!valid) {
      // A refusal has to come with a reason, and one that fits on a single line.
      QVERIFY(!error.isEmpty() && !error.contains(u'\n'));
      return;
    }
    QFETCH(int, kind);
    QFETCH(QString, host);
    QFETCH(int, port);
    QCOMPARE(int(address.kind), kind);
    QCOMPARE(address.host, host);
    QCOMPARE(int(address.port), port);
  }

  // The two flags give three outcomes: a fix, a drop that is counted, or neither, for input that
  // is sound but of no use here. The coordinates count only in rows with a fix.
  void sentences_data() {
    QTest::addColumn<QByteArray>("sentence");
    QTest::addColumn<bool>("fix");
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    // NMEA packs degrees and minutes together: 3315.000 is 33 + 15/60 = 33.25, and 11806.000 with
    // W is -(118 + 6/60) = -118.1.
    const QByteArray good = rmc("120000", "3315.000", "11806.000", "084.4");
    QTest::newRow("RMC") << good << true << false << 33.25 << -118.1;
    QTest::newRow("GGA") << nmea("GPGGA,120001,3245.000,N,11730.000,W,1,08,0.9,5.0,M,,,,") << true << false << 32.75
                         << -117.5;
    QTest::newRow("GLL") << nmea("GNGLL,3300.000,N,11800.000,W,120002,A,A") << true << false << 33.0 << -118.0;
    QByteArray wrongSum = good;
    // The sentence ends in two hex digits, CR and LF, so size - 3 is the second digit. A '0'
    // becomes '1' and anything else becomes '0', so the digit is sure to change.
    wrongSum[wrongSum.size() - 3] = wrongSum[wrongSum.size() - 3] == '0' ? '1' : '0';
    QTest::newRow("wrong checksum") << wrongSum << false << true << 0.0 << 0.0;
    // Thirty bytes end after the 118 of the longitude, so the checksum is gone as well.
    QTest::newRow("truncated") << good.left(30) << false << true << 0.0 << 0.0;
    // nmea() gives this and the rows below a correct checksum, so it is the content that gets them
    // dropped.
    QTest::newRow("too few fields") << nmea("GPRMC,120000,A,3315.000,N") << false << true << 0.0 << 0.0;
    QTest::newRow("void fix") << rmc("120000", "3315.000", "11806.000", "084.4", "V") << false << true << 0.0 << 0.0;
    QTest::newRow("GGA without fix") << nmea("GPGGA,120001,3245.000,N,11730.000,W,0,00,,,M,,,,") << false << true << 0.0
                                     << 0.0;
    QTest::newRow("no position") << nmea("GPRMC,120000,A,,,,,,,231226,,,A") << false << true << 0.0 << 0.0;
    // 3275.000 reads as 33 degrees and 75 minutes. Taken as plain arithmetic it would be a
    // believable 34.25, so the minutes need a check of their own.
    QTest::newRow("minutes past 60") << rmc("120000", "3275.000", "11806.000") << false << true << 0.0 << 0.0;
    QTest::newRow("longitude past 180") << rmc("120000", "3315.000", "18106.000") << false << true << 0.0 << 0.0;
    QTest::newRow("latitude past 90") << rmc("120000", "9100.000", "11806.000") << false << true << 0.0 << 0.0;
    QTest::newRow("bad hemisphere") << nmea("GPRMC,120000,A,3315.000,Q,11806.000,W,1,1,231226,,,A") << false << true
                                    << 0.0 << 0.0;
    QTest::newRow("binary noise") << QByteArray("\x01\xff\x7f garbage\r\n", 14) << false << true << 0.0 << 0.0;
    QTest::newRow("satellites: ignored") << nmea("GPGSV,1,1,01,05,40,083,46") << false << false << 0.0 << 0.0;
    // AIS sentences start with '!' in place of '$'. The checksum does not cover the first
    // character, so swapping it leaves the sum right.
    QTest::newRow("AIS: ignored") << "!" + nmea("AIVDM,1,1,,A,13aG?P0P00PD;88MD5MTDww@2<0L,0").mid(1) << false << false
                                  << 0.0 << 0.0;
    QTest::newRow("blank line") << QByteArray("\r\n") << false << false << 0.0 << 0.0;
  }
  void sentences() {
    QFETCH(QByteArray, sentence);
    QFETCH(bool, fix);
    QFETCH(bool, dropped);
    // The source is never started, so nothing connects to this port; the sentence goes straight
    // into the parser.
    NmeaTcpSource source(QStringLiteral("127.0.0.1"), 9);
    QSignalSpy updates(&source, &QGeoPositionInfoSource::positionUpdated);
    source.readSentence(sentence);
    QCOMPARE(source.droppedCount(), dropped ? 1 : 0);
    // A rejected sentence must leave no position behind, not even an invalid coordinate marked as
    // a fix.
    QCOMPARE(source.lastKnownPosition().isValid(), fix);
    if (fix) {
      QFETCH(double, latitude);
      QFETCH(double, longitude);
      QCOMPARE(source.lastKnownPosition().coordinate().latitude(), latitude);
      QCOMPARE(source.lastKnownPosition().coordinate().longitude(), longitude);
    }
    QCOMPARE(updates.size(), 0); // not started: nothing delivered
  }

  // A fix a little older than the last is out of order and ignored; a jump far
  // back is a receiver or a looping log starting again, and is followed.
  void olderFixes() {
    NmeaTcpSource source(QStringLiteral("127.0.0.1"), 9);
    source.readSentence(rmc("120002", "3315.000", "11806.000"));
    // One second older than the last fix and a minute of latitude further south, so if it were
    // taken the latitude would read 33.2333 and not 33.25.
    source.readSentence(nmea("GPGGA,120001,3314.000,N,11806.000,W,1,08,0.9,5.0,M,,,,"));
    QCOMPARE(source.lastKnownPosition().coordinate().latitude(), 33.25);
    // An hour and two seconds back, far enough to count as a new start, so its latitude replaces
    // the old one.
    source.readSentence(rmc("110000", "3310.000", "11806.000"));
    QCOMPARE(source.lastKnownPosition().coordinate().latitude(), 33 + 10.0 / 60);
    // The late fix was a good sentence, so being ignored does not add to the count of bad ones.
    QCOMPARE(source.droppedCount(), 0);
  }

  void signalKDeltas_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("fix");
    QTest::addColumn<bool>("dropped");
    // Signal K gives angles in radians: 1.5707963 is a quarter turn, which the test expects back
    // as 90 degrees.
    QTest::newRow("position and course") << R"({"context":"vessels.self","updates":[{"timestamp":"2026-12-23T12:00:00Z",
      "values":[{"path":"navigation.position","value":{"latitude":33.25,"longitude":-118.1}},
                {"path":"navigation.courseOverGroundTrue","value":1.5707963267948966}]}]})"
                                         << true << false;
    // The server's greeting has no updates: a message without a position is not an error.
    QTest::newRow("hello") << R"({"name":"signalk-server","version":"2","self":"vessels.urn:x","roles":["main"]})"
                           << false << false;
    // The path is there but its value is null, which counts as a drop, unlike a message that never
    // mentions the position.
    QTest::newRow("no position value") << R"({"updates":[{"values":[{"path":"navigation.position","value":null}]}]})"
                                       << false << true;
    QTest::newRow("out of range")
        << R"({"updates":[{"values":[{"path":"navigation.position","value":{"latitude":95,"longitude":10}}]}]})"
        << false << true;
    QTest::newRow("not JSON") << "{\"updates\":[" << false << true;
  }
  void signalKDeltas() {
    QFETCH(QString, message);
    QFETCH(bool, fix);
    QFETCH(bool, dropped);
    SignalKSource source(QStringLiteral("127.0.0.1"), 9);
    source.readMessage(message);
    QCOMPARE(source.droppedCount(), dropped ? 1 : 0);
    QCOMPARE(source.lastKnownPosition().isValid(), fix);
    if (fix) {
      QCOMPARE(source.lastKnownPosition().coordinate(), QGeoCoordinate(33.25, -118.1));
      QCOMPARE(source.lastKnownPosition().attribute(QGeoPositionInfo::Direction), 90.0);
    }
  }

  // A Signal K server sends each subscribed path as it changes, so the
  // speed and the course may come in deltas of their own; the next position
  // carries both.
  void signalKSpeedAndCourseInDeltasOfTheirOwn() {
    // One source reads all three messages, since the speed and course have to be remembered
    // between them. The position comes last because it is what makes the fix.
    SignalKSource source(QStringLiteral("127.0.0.1"), 9);
    source.readMessage(QStringLiteral(R"({"updates":[{"timestamp":"2026-12-23T12:00:00Z",
      "values":[{"path":"navigation.speedOverGround","value":12.3466}]}]})"));
    source.readMessage(QStringLiteral(R"({"updates":[{"timestamp":"2026-12-23T12:00:00Z",
      "values":[{"path":"navigation.courseOverGroundTrue","value":5.235987755982989}]}]})"));
    source.readMessage(QStringLiteral(R"({"updates":[{"timestamp":"2026-12-23T12:00:00Z",
      "values":[{"path":"navigation.position","value":{"latitude":33.2,"longitude":-118.09}}]}]})"));
    const QGeoPositionInfo fix = source.lastKnownPosition();
    QVERIFY(fix.isValid());
    // 5.235987755982989 radians is five thirds of pi, so 300 degrees; the margin allows for
    // rounding in the conversion.
    QVERIFY(qAbs(fix.attribute(QGeoPositionInfo::Direction) - 300) < 1e-6);
    QVERIFY(fix.hasAttribute(QGeoPositionInfo::GroundSpeed));
    // The speed passes through unchanged: Signal K and QGeoPositionInfo both use metres per
    // second.
    QCOMPARE(fix.attribute(QGeoPositionInfo::GroundSpeed), 12.3466);
  }

  // The log's own timestamps set the pace, on the virtual clock.
  void replayFollowsTheLogsTimestamps() {
    // Declared before the source, so the directory is removed only after the source that reads
    // from it is gone.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("track.nmea"));
    // Seven sentences for three updates, due at 0, 2000 and 7500 ms. The GGA of 12:00:00 repeats
    // the first RMC, the GSV holds no position, the GGA of 12:00:01 comes after 12:00:02 and is
    // too old, and the last RMC is void.
    QVERIFY(gpstest::writeFile(
        path, rmc("120000", "3315.000", "11806.000") + nmea("GPGGA,120000,3315.000,N,11806.000,W,1,08,0.9,5.0,M,,,,") +
                  nmea("GPGSV,1,1,01,05,40,083,46") + rmc("120002", "3315.100", "11806.100") +
                  nmea("GPGGA,120001,3315.050,N,11806.050,W,1,08,0.9,5.0,M,,,,") +
                  rmc("120007.5", "3315.200", "11806.200") + rmc("120008", "3315.300", "11806.300", "270.0", "V")));
    NmeaFileSource source(path);
    QSignalSpy updates(&source, &QGeoPositionInfoSource::positionUpdated);
    source.startUpdates();
    // The first fix sets the zero of the replay, so it is due without any time passing.
    advance(0);
    QCOMPARE(updates.size(), 1); // the RMC and GGA of one fix: one update
    // One millisecond short of the two seconds between the stamps, then the last one: a fix must
    // come neither early nor late.
    advance(1999);
    QCOMPARE(updates.size(), 1);
    advance(1);
    QCOMPARE(updates.size(), 2);
    QCOMPARE(updates.last().at(0).value<QGeoPositionInfo>().coordinate().latitude(), 33 + 15.1 / 60);
    // From 12:00:02 to 12:00:07.5 is 5500 ms, again split just before the end. A parser that lost
    // the fraction of a second would deliver at 5000.
    advance(5499);
    QCOMPARE(updates.size(), 2);
    advance(1);
    QCOMPARE(updates.size(), 3);
    advance(500);
    QCOMPARE(updates.size(), 3); // the void fix does not count
    // Only the void sentence is counted; the repeated, late and satellite sentences are not
    // faults.
    QCOMPARE(source.droppedCount(), 1);
    QVERIFY(source.atEnd());
  }

  void boatKeepsItsSizeAndOffset_data() {
    QTest::addColumn<int>("level");
    QTest::newRow("scale 1") << 0;
    QTest::newRow("scale 4") << 3;
  }
  void boatKeepsItsSizeAndOffset() {
    QFETCH(int, level);
    // Zoom levels count from 0: level 0 is scale 1 and level 3 is scale 4.
    const qreal s = level + 1;
    ChartFixture f;
    f.configure(LATLONG_ONLY);
    delete f.chart.gps; // the chart load's; this one gets its fixes from the test
    // The factory returns no position source, so only the calls below move the boat.
    auto *gps = new GPSLocation(*f.map(), *f.chart.pointer, [](QObject *) { return nullptr; });
    DisplayObject *boat = f.map()->BoatIcon();
    QVERIFY(!f.map()->BoatArea()->visibleFlag());
    gps->geolocationUpdateHandler(33.25, -118.1);
    QVERIFY(f.map()->BoatArea()->visibleFlag() && boat->visibleFlag());
    // The size on the screen before any zoom, which the size after it has to match.
    const QSizeF onScreen = boat->sceneBoundingRect().size();
    if (level) {
      f.chart.zoom->ResizeMap(level);
      f.chart.zoom->ShowActualMap();
      f.driver.wait(1100);
      QCOMPARE(f.map()->MainContainerArea()->scaleX(), s);
      // The navigation redraw after the zoom resized the boat.
      QCOMPARE(boat->scaleX(), 1 / s);
      QCOMPARE(boat->scaleY(), 1 / s);
      // A fix after the zoom has to keep the scale that the redraw set; a handler that put it back
      // to 1 would draw the boat four times too large.
      gps->geolocationUpdateHandler(33.25, -118.1);
    }
    // The container enlarges the boat s times, so it is shrunk to 1/s to look the same: at scale 4
    // it is 0.25.
    QCOMPARE(boat->scaleX(), 1 / s);
    QCOMPARE(boat->scaleY(), 1 / s);
    // The offset from the fix grows with the scale, from 1/16 of a chart unit at scale 1 to 4/16
    // at scale 4.
    QCOMPARE(boat->x(), f.nav()->getXPositionByLongitude(QStringLiteral("N.118.6.0")) - s / 16);
    QCOMPARE(boat->y(), f.nav()->getYPositionByLatitude(QStringLiteral("N.33.15.0")) - s / 16);
    QCOMPARE(gps->latitudeText(), QStringLiteral("N.33.15.0"));
    QCOMPARE(gps->longitudeText(), QStringLiteral("W.118.6.0"));
    const QSizeF now = boat->sceneBoundingRect().size();
    QVERIFY2(qAbs(now.width() - onScreen.width()) < 0.01 && qAbs(now.height() - onScreen.height()) < 0.01,
             qPrintable(QStringLiteral("%1x%2").arg(now.width()).arg(now.height())));
  }

  // The first column picks the chart from REGIONS. The two rows on region 1 lie on either side of
  // both the equator and the zero meridian, so a lost sign would put the boat in the wrong quarter
  // of the chart.
  void boatStandsOnItsSignedPosition_data() {
    QTest::addColumn<int>("region");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::newRow("north and west") << 0 << 33.25 << -118.1;
    QTest::newRow("south of the equator, west of 0") << 1 << -0.25 << -0.2;
    QTest::newRow("north of the equator, east of 0") << 1 << 0.5 << 0.3;
    QTest::newRow("south and east") << 2 << -33.75 << 151.05;
  }
  // The boat is drawn at the fix's own position, with its hemisphere.
  void boatStandsOnItsSignedPosition() {
    QFETCH(int, region);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    const Region &r = REGIONS[region];
    ChartFixture f;
    f.configure(LATLONG_ONLY, r);
    delete f.chart.gps;
    auto *gps = new GPSLocation(*f.map(), *f.chart.pointer, [](QObject *) { return nullptr; });
    gps->geolocationUpdateHandler(latitude, longitude);
    DisplayObject *boat = f.map()->BoatIcon();
    QVERIFY(f.map()->BoatArea()->visibleFlag());
    // Worked out from the region and not by the code under test. The 1/16 is the boat's offset at
    // scale 1, as no zoom is made here.
    const QPointF expected = r.chartPoint({latitude, longitude}, f.area()) - QPointF(1, 1) / 16;
    QVERIFY2(QLineF(boat->pos(), expected).length() < 1e-6,
             qPrintable(
                 QStringLiteral("%1,%2 for %3,%4").arg(boat->x()).arg(boat->y()).arg(expected.x()).arg(expected.y())));
  }

  // At 10 fixes a second the console would get a line for each: while it is
  // hidden the boat's position is written at a low rate, while shown with
  // every fix.
  void boatLinesFollowTheConsole() {
    ChartFixture f;
    f.configure(LATLONG_ONLY);
    auto *console = new DebugWindow;
    // The console is reached through this pointer, so it is set before the first fix is handled.
    DebugWindow::inst = console;
    f.root()->addChild(console);
    delete f.chart.gps;
    auto *gps = new GPSLocation(*f.map(), *f.chart.pointer, [](QObject *) { return nullptr; });
    // Counts the boat's lines by their fixed beginning, in the whole text so far.
    auto boatLines = [console] { return console->text().count(QStringLiteral("botlocation::x::")); };
    auto fixes = [gps](int n) {
      for (int i = 0; i < n; ++i) {
        gps->geolocationUpdateHandler(33.25, -118.1);
        advance(100);
      }
    };
    // 200 fixes 100 ms apart make 20 s of virtual time; a line for each would be 200, and at most
    // three are allowed.
    fixes(200);
    QVERIFY2(boatLines() >= 1 && boatLines() <= 3, qPrintable(QString::number(boatLines())));
    // Only the writing is held back: the boat itself is still drawn.
    QVERIFY(f.map()->BoatArea()->visibleFlag());
    console->show();
    // The lines from the hidden stretch stay in the text, so the count after showing is taken from
    // here.
    const int before = boatLines();
    fixes(10);
    QCOMPARE(boatLines(), before + 10);
    delete console;
  }

  void noLocationServiceNoBoat() {
    ChartFixture f;
    f.configure(LATLONG_ONLY);
    delete f.chart.gps;
    auto *gps = new GPSLocation(*f.map(), *f.chart.pointer, [](QObject *) { return nullptr; });
    gps->init();
    // Longer than the 5000 ms after which a GPSLocation listens again, so a retry without a source
    // is covered too.
    f.driver.wait(6000);
    QVERIFY(!gps->watcher());
    QVERIFY(!f.map()->BoatArea()->visibleFlag());
    // The chart works as usual: a touch gives the readout.
    f.driver.mouse(QStringLiteral("down"), f.centre());
    f.driver.mouse(QStringLiteral("up"), f.centre());
    // A readout that starts with its hemisphere letter shows that the touch was handled.
    QVERIFY(f.chart.pointer->LatitudeText().startsWith(u'N'));
  }

  void accessDeniedNoBoatAndListensAgain() {
    ChartFixture f;
    f.configure(LATLONG_ONLY);
    delete f.chart.gps;
    DeniedSource *denied = nullptr;
    // The factory keeps a pointer to the source it makes, so the test can look at the same object
    // that GPSLocation uses.
    auto *gps = new GPSLocation(*f.map(), *f.chart.pointer,
                                [&denied](QObject *parent) { return denied = new DeniedSource(parent); });
    gps->init();
    // No event loop turn is needed between init() and this check, as the source reports the
    // refusal from within startUpdates.
    QVERIFY(denied && gps->accessDenied());
    QCOMPARE(denied->updateInterval(), GPSLocation::UPDATE_INTERVAL_MS);
    QCOMPARE(denied->starts, 1);
    f.driver.wait(GPSLocation::RELISTEN_MS);
    QCOMPARE(denied->starts, 2); // the 5000 ms timer listens again, on the same watcher
    QCOMPARE(gps->watcher(), denied);
    QVERIFY(!f.map()->BoatArea()->visibleFlag());
    // Being refused is not the same as losing a fix, so "GPS lost" must not appear.
    QCOMPARE(gpsStatus(f), QString());
  }

  // Stale after 30 s without a fix: grey boat, "GPS lost"; the next fix clears both.
  void staleFixGreysTheBoatUntilTheNextFix() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gap.nmea"));
    // Fixes at 0, 1 and 46 s: the gap of 45 s is longer than the stale time, so the boat turns
    // grey before the third one.
    QVERIFY(gpstest::writeFile(path, rmc("120000", "3315.000", "11806.000", "084.4") +
                                         rmc("120001", "3315.010", "11806.010", "084.4") +
                                         rmc("120046", "3315.500", "11806.500", "200.0")));
    // The component the end of the chart load starts, on the source the setting names.
    platform::AppSettings::setPositionSource(QStringLiteral("nmea-file:") + path);
    ChartFixture f;
    f.configure(LATLONG_ONLY);
    GPSLocation *gps = f.chart.gps;
    QVERIFY(gps && qobject_cast<NmeaFileSource *>(gps->watcher()));
    advance(0);
    DisplayObject *boat = f.map()->BoatIcon();
    QVERIFY(boat->visibleFlag() && f.map()->BoatArea()->visibleFlag());
    QCOMPARE(boat->rotationDegrees(), 84.4);
    QCOMPARE(boatLook(f), 1);
    // Delivers the second fix. The stale time counts from here, not from the first fix.
    advance(1000);
    const QPointF kept = boat->pos();
    // Still live one millisecond before the limit, and stale exactly on it.
    advance(GPSLocation::STALE_MS - 1);
    QVERIFY(!gps->isStale());
    QCOMPARE(gpsStatus(f), QString());
    advance(1);
    QVERIFY(gps->isStale());
    QCOMPARE(boatLook(f), 2);
    QCOMPARE(gpsStatus(f), QStringLiteral("GPS lost"));
    QCOMPARE(boat->pos(), kept); // the boat stays where it was
    QVERIFY(boat->visibleFlag());
    // What is left until the fix at 46 s: with a stale time of 30 s that is 46000 - 1000 - 30000 =
    // 15000 ms.
    advance(46000 - 1000 - GPSLocation::STALE_MS);
    QVERIFY(!gps->isStale());
    QCOMPARE(boatLook(f), 1);
    QCOMPARE(gpsStatus(f), QString());
    QVERIFY(boat->pos() != kept);
    QCOMPARE(boat->rotationDegrees(), 200.0);
  }

  // A plain NMEA stream over TCP: bad sentences dropped and counted, the
  // link remade with a growing back-off on the one clock.
  void tcpStreamDropsBadSentencesAndReconnects() {
    QTcpServer server;
    // Port 0 lets the system choose a free one; it is kept in port, as the server has to come back
    // on the same number later.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    NmeaTcpSource source(QStringLiteral("127.0.0.1"), port);
    QSignalSpy updates(&source, &QGeoPositionInfoSource::positionUpdated);
    source.startUpdates();
    // The connection may already be waiting or still be on its way, so both are tried until the
    // time runs out.
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections() || server.waitForNewConnection(10), 5000);
    QTcpSocket *peer = server.nextPendingConnection();
    QTRY_VERIFY_WITH_TIMEOUT(source.isConnected(), 5000);
    QByteArray bad = rmc("120001", "3315.000", "11806.000");
    bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';
    // A fix split across two writes, a wrong checksum, a cut line, a void fix, a line
    // too long to be a sentence, a fix.
    const QByteArray first = rmc("120000", "3315.000", "11806.000");
    // The first part has to leave the socket and be given to the source before the rest is
    // written. Otherwise the two writes could arrive as one and the joining of a split sentence
    // would go untested.
    peer->write(first.left(20));
    peer->flush();
    QTRY_VERIFY_WITH_TIMEOUT(peer->bytesToWrite() == 0, 5000);
    QCoreApplication::processEvents();
    peer->write(first.mid(20) + bad + "$GPRMC,120002,A,33\r\n" + rmc("120003", "3315.000", "11806.000", "1", "V") +
                "$" + QByteArray(1000, 'x') + "\r\n" + rmc("120004", "3316.000", "11806.000"));
    QTRY_COMPARE_WITH_TIMEOUT(updates.size(), 2, 5000);
    // The wrong checksum, the cut line, the void fix and the overlong line make four; the two good
    // fixes on either side of them got through.
    QCOMPARE(source.droppedCount(), 4);
    QCOMPARE(updates.last().at(0).value<QGeoPositionInfo>().coordinate().latitude(), 33 + 16.0 / 60);

    // The plotter restarts: the source reconnects after the first back-off.
    peer->disconnectFromHost();
    // The loss is noticed in real time, but the wait before the next attempt runs on the virtual
    // clock, so nothing reconnects until advance() is called.
    QTRY_COMPARE_WITH_TIMEOUT(source.retryDelay(), PositionSource::FIRST_RETRY_MS, 5000);
    advance(PositionSource::FIRST_RETRY_MS);
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections() || server.waitForNewConnection(10), 5000);
    peer = server.nextPendingConnection();
    QTRY_VERIFY_WITH_TIMEOUT(source.isConnected(), 5000);
    peer->write(rmc("120005", "3317.000", "11806.000"));
    QTRY_COMPARE_WITH_TIMEOUT(updates.size(), 3, 5000);

    // Gone for longer: each refused attempt doubles the wait.
    server.close();
    // Closing the server only stops it from listening; the accepted connection has to be ended
    // separately.
    peer->disconnectFromHost();
    // The connection in between worked, so the delay starts over and does not go on growing from
    // the earlier loss.
    QTRY_COMPARE_WITH_TIMEOUT(source.retryDelay(), 1000, 5000);
    // Each pass lets the present delay run out, the attempt is refused, and the next delay is
    // twice as long: 1000, 2000, 4000.
    for (int expected : {2000, 4000}) {
      advance(source.retryDelay());
      QTRY_COMPARE_WITH_TIMEOUT(source.retryDelay(), expected, 5000);
    }
    QVERIFY(server.listen(QHostAddress::LocalHost, port));
    advance(source.retryDelay());
    QTRY_VERIFY_WITH_TIMEOUT(source.isConnected(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections() || server.waitForNewConnection(10), 5000);
    server.nextPendingConnection()->write(rmc("120006", "3318.000", "11806.000"));
    QTRY_COMPARE_WITH_TIMEOUT(updates.size(), 4, 5000);
  }

  void udpDatagrams() {
    const quint16 port = gpstest::freePort();
    NmeaUdpSource source(QStringLiteral("127.0.0.1"), port);
    QSignalSpy updates(&source, &QGeoPositionInfoSource::positionUpdated);
    // The source has to be listening before anything is sent: a datagram to a port nobody has open
    // is lost, not kept.
    source.startUpdates();
    QUdpSocket sender;
    // One datagram with two sentences: the first is a fix, the second has an impossible latitude.
    // The bad one must not take the good one with it.
    sender.writeDatagram(rmc("120000", "3315.000", "11806.000") + nmea("GPGGA,120000,9999.0,N,0,W,1,,,,,,,,"),
                         QHostAddress::LocalHost, port);
    QTRY_COMPARE_WITH_TIMEOUT(updates.size(), 1, 5000);
    QCOMPARE(source.droppedCount(), 1);
  }

  // A flood of garbage on the port must not hold the screen's thread: with
  // a burst of bad datagrams waiting in the socket, the loop gets round to
  // its queued calls between batches, every datagram is still read and
  // counted, and a fix sent after the flood arrives.
  void udpFloodLetsTheLoopTurn() {
    const quint16 port = gpstest::freePort();
    NmeaUdpSource source(QStringLiteral("127.0.0.1"), port);
    QSignalSpy updates(&source, &QGeoPositionInfoSource::positionUpdated);
    source.startUpdates();
    // Few enough to wait in the socket's buffer together.
    constexpr int FLOOD = 120;
    QUdpSocket sender;
    // Each datagram is 19 bytes long, so the check stops the test if one was not sent whole.
    for (int i = 0; i < FLOOD; ++i)
      QCOMPARE(sender.writeDatagram(QByteArray("$GPRMC,garbage*00\r\n"), QHostAddress::LocalHost, port), 19);
    // Each turn of the loop runs this once and queues it again; it notes how
    // far the source had read at that turn.
    QList<int> readAtTurn;
    // The queued calls belong to this object, so one still waiting when the test ends is discarded
    // with it and never runs on variables that are gone.
    QObject context;
    // Queues itself again until the whole flood is counted, and then stops so that the loop can
    // come to rest.
    std::function<void()> turn = [&] {
      readAtTurn << source.droppedCount();
      if (source.droppedCount() < FLOOD)
        QMetaObject::invokeMethod(&context, turn, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(&context, turn, Qt::QueuedConnection);
    QTRY_COMPARE_WITH_TIMEOUT(source.droppedCount(), FLOOD, 10000);
    // Gives the last queued turn a chance to run before its readings are looked at.
    QCoreApplication::processEvents();
    // A reading strictly between 0 and 120 can only be taken between two batches. Readings of just
    // 0 and 120 would mean that the source read the whole flood in one go.
    const bool turnedMidFlood =
        std::any_of(readAtTurn.begin(), readAtTurn.end(), [](int n) { return n > 0 && n < FLOOD; });
    QStringList seen;
    for (int n : readAtTurn)
      seen << QString::number(n);
    QVERIFY2(turnedMidFlood, qPrintable(u"read at each turn: " + seen.join(u' ')));
    // Each bad datagram holds one sentence, so the count of datagrams matches that of sentences.
    QCOMPARE(source.droppedDatagrams(), FLOOD);
    sender.writeDatagram(rmc("120000", "3315.000", "11806.000"), QHostAddress::LocalHost, port);
    QTRY_COMPARE_WITH_TIMEOUT(updates.size(), 1, 10000);
    // The good datagram must not be counted as dropped.
    QCOMPARE(source.droppedDatagrams(), FLOOD);
  }
};

FISHCHART_TEST_MAIN(GpsTest)
#include "tst_gps.moc"

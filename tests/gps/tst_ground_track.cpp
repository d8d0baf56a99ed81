// Speed and course over ground in the readout: from the source's own
// figures, or from the way made good between fixes, replayed on the
// virtual clock through the chart screen's GPS component.

#include "../chart/ChartFixture.h"
#include "GpsTrack.h"

#include "gps/GPSLocation.h"
#include "gps/GroundTrack.h"

#include "platform/Clock.h"
#include "platform/TextField.h"

#include <QRegularExpression>

using namespace charttest;
using gpstest::Track;

namespace {

// Steps the virtual clock, then runs the events that the step left waiting, so a caller sees their
// results as soon as this returns.
void advance(qint64 ms) {
  platform::Clock::instance().advance(ms);
  QCoreApplication::processEvents();
}

platform::TextField *trackLine(const ChartFixture &f) {
  return f.chart.pointer->child<platform::TextField>(QStringLiteral("txtGroundTrack"));
}

} // namespace

class GroundTrackTest : public QObject {
  Q_OBJECT
private slots:
  // Runs after every data row. The position source is a setting kept outside the fixture, so the
  // path of a deleted temporary file would otherwise carry over to the next run.
  void cleanup() { platform::AppSettings::setPositionSource(QString()); }

  void speedAndCourse_data() {
    QTest::addColumn<Track>("track");
    QTest::addColumn<double>("knots");  // -1: none shown
    QTest::addColumn<double>("course"); // -1: none shown
    // The values are latitude, longitude, knots, course, milliseconds between fixes and number of
    // fixes; "ten fixes a second" below has an interval of 100 and "one fix" a count of 1.
    Track north{33.1, -118.2, 6, 0, 1000, 12};
    QTest::newRow("north, positions only") << north << 6.0 << 0.0;
    Track rmc = north;
    rmc.rmc = true;
    QTest::newRow("north, the receiver's figures") << rmc << 6.0 << 0.0;
    // Its own fields win over what the positions would give.
    rmc.saysKnots = 7.3;
    rmc.saysCourse = 12;
    // The positions still run due north at 6 knots, so 7.3 and 12 can only have come from the
    // sentence's own fields.
    QTest::newRow("the receiver's figures win") << rmc << 7.3 << 12.0;
    // 19 steps of 2 s at 10 knots make about 0.0018 degrees, so the longitude goes from -0.0009 to
    // about +0.0009 and changes sign on the way.
    QTest::newRow("east across the meridian of 0") << Track{0.2, -0.0009, 10, 90, 2000, 20} << 10.0 << 90.0;
    // In 22 s the boat makes about 0.00086 degrees of southing, enough to take the latitude from
    // 0.0006 to below zero.
    QTest::newRow("south-west across the equator") << Track{0.0006, 0.3, 12, 225, 2000, 12} << 12.0 << 225.0;
    QTest::newRow("ten fixes a second") << Track{33.2, -118.09, 24, 300, 100, 40} << 24.0 << 300.0;
    QTest::newRow("half a knot") << Track{33.1, -118.2, 0.5, 45, 10000, 8} << 0.5 << 45.0;
    // No movement is still a speed, 0.0, but it has no direction, so the course alone is missing.
    QTest::newRow("stationary") << Track{33.1, -118.2, 0, 0, 5000, 14} << 0.0 << -1.0;
    QTest::newRow("one fix: nothing to go on") << Track{33.1, -118.2, 6, 0, 1000, 1} << -1.0 << -1.0;
  }
  void speedAndCourse() {
    QFETCH(Track, track);
    QFETCH(double, knots);
    QFETCH(double, course);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("track.nmea"));
    QVERIFY(gpstest::writeFile(path, track.log()));
    platform::AppSettings::setPositionSource(QStringLiteral("nmea-file:") + path);
    ChartFixture f;
    f.configure(LATLONG_ONLY);
    GPSLocation *gps = f.chart.gps;
    QVERIFY(gps);
    // The zero step lets the replay begin before the clock moves on to the time of the last fix.
    advance(0);
    advance(track.lastMs());
    QVERIFY(!gps->isStale());
    const GroundTrack &figures = gps->groundTrack();
    const QString shown = f.chart.pointer->GroundTrackText();
    // Each pattern is tied to its own end of the text, so speed and course are looked for
    // separately: a stationary boat must match the first and not the second.
    const QRegularExpressionMatch speedText = QRegularExpression(QStringLiteral("^(\\d+\\.\\d) kn")).match(shown);
    const QRegularExpressionMatch courseText = QRegularExpression(QStringLiteral("(\\d{3})°T$")).match(shown);
    if (knots < 0) {
      QVERIFY2(!figures.knots(), qPrintable(QString::number(figures.knots().value_or(-1))));
      QVERIFY2(!speedText.hasMatch(), qPrintable(shown));
    } else {
      QVERIFY(figures.knots());
      QVERIFY2(std::abs(*figures.knots() - knots) < 0.1, qPrintable(QString::number(*figures.knots())));
      QVERIFY2(speedText.hasMatch(), qPrintable(shown));
      QVERIFY2(std::abs(speedText.captured(1).toDouble() - knots) < 0.1, qPrintable(shown));
    }
    if (course < 0) {
      QVERIFY(!figures.course());
      QVERIFY2(!courseText.hasMatch(), qPrintable(shown));
    } else {
      QVERIFY(figures.course());
      QVERIFY2(gpstest::courseApart(*figures.course(), course) < 1, qPrintable(QString::number(*figures.course())));
      QVERIFY2(courseText.hasMatch(), qPrintable(shown));
      QVERIFY2(gpstest::courseApart(courseText.captured(1).toDouble(), course) < 1, qPrintable(shown));
    }
    QCOMPARE(trackLine(f)->visibleFlag(), !shown.isEmpty());

    // The fix goes stale: so do the figures, and the status line says why.
    advance(GPSLocation::STALE_MS);
    QVERIFY(gps->isStale());
    QVERIFY(!gps->groundTrack().knots() && !gps->groundTrack().course());
    QCOMPARE(f.chart.pointer->GroundTrackText(), QString());
    QVERIFY(!trackLine(f)->visibleFlag());
  }

  // After a silence the figures start anew from the next fixes, not from
  // the way made good across the gap.
  void figuresStartAnewAfterTheFixWasLost() {
    Track before{33.1, -118.2, 6, 0, 1000, 5};
    Track after{33.2, -118.2, 8, 90, 1000, 8};
    QByteArray log = before.log();
    // The second leg 60 s after the first ends.
    for (QByteArray line : after.log().split('\n')) {
      if (line.trimmed().isEmpty())
        continue;
      // Puts each fix one minute later, 12:00:03 becoming 12:01:03, so the second leg opens 60 s
      // into the replay.
      line.replace("GPGGA,1200", "GPGGA,1201");
      // The old checksum no longer fits the changed time. Taking 4 off the length drops the
      // leading $ and the trailing * with its two digits, and the bare sentence is framed anew.
      log += gpstest::nmea(line.trimmed().mid(1, line.trimmed().size() - 4));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gap.nmea"));
    QVERIFY(gpstest::writeFile(path, log));
    platform::AppSettings::setPositionSource(QStringLiteral("nmea-file:") + path);
    ChartFixture f;
    f.configure(LATLONG_ONLY);
    GPSLocation *gps = f.chart.gps;
    advance(0);
    advance(60000);
    // The clock now stands on the second leg's first fix. It lies about 6 nautical miles from the
    // first leg, so a speed taken across the gap would read in the hundreds of knots.
    QVERIFY(!gps->isStale());
    // The first fix after the gap: no figures across it.
    QVERIFY(!gps->groundTrack().knots());
    QCOMPARE(f.chart.pointer->GroundTrackText(), QString());
    // The rest of the second leg is played, which gives the figures fixes from one side of the gap
    // only.
    advance(after.lastMs());
    QVERIFY(gps->groundTrack().knots());
    QVERIFY2(std::abs(*gps->groundTrack().knots() - 8) < 0.1, qPrintable(f.chart.pointer->GroundTrackText()));
    QVERIFY(gpstest::courseApart(*gps->groundTrack().course(), 90) < 1);
  }
};

FISHCHART_TEST_MAIN(GroundTrackTest)
#include "tst_ground_track.moc"

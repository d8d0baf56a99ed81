#include "TestSupport.h"

#include "chart/Coordinates.h"

#include "shell/Global.h"

#include <QTest>

// The worked example chart, N.32.30 to N.34.00 and W.117.00 to W.119.20,
// 425 x 270 pixels: 90 minutes of latitude, 140 of longitude.
namespace {
constexpr qreal W = 425, H = 270;
constexpr qreal Y33 = H / 2 - 30 * H / 90; // the line of 33 degrees
constexpr qreal PER_SECOND = H / 5400;     // pixels per second of latitude

Coordinates example(const QString &startLat = QStringLiteral("N.32.30")) {
  return Coordinates(startLat, QStringLiteral("N.34.00"), QStringLiteral("W.117.00"), QStringLiteral("W.119.20"),
                     QSizeF(W, H));
}
} // namespace

class CoordinatesTest : public QObject {
  Q_OBJECT
private slots:
  void cleanup() { Global::NotationType = QStringLiteral("DMM"); }
  void span_data();
  void span();
  void text_data();
  void text();
  void position_data();
  void position();
  void lettersAndDegrees();
  void roundTripWithinOneSecond();
  void signedCharts_data();
  void signedCharts();
  void boundText_data();
  void boundText();
};

void CoordinatesTest::span_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("end");
  QTest::addColumn<int>("minutes");
  QTest::addColumn<int>("firstDegree");
  QTest::newRow("half-degree start") << "N.32.30"
                                     << "N.34.00" << 90 << 33;
  QTest::newRow("whole-degree start, west") << "W.117.00"
                                            << "W.119.20" << 140 << -117;
  QTest::newRow("south: degree numbers fall upwards") << "S.34.20"
                                                      << "S.33.00" << 80 << -34;
  QTest::newRow("east: degree numbers fall to the left") << "E.151.40"
                                                         << "E.150.20" << 80 << 151;
  QTest::newRow("across the equator") << "S.0.40"
                                      << "N.0.50" << 90 << 0;
  QTest::newRow("across 0 degrees of longitude") << "E.0.50"
                                                 << "W.0.40" << 90 << 0;
  QTest::newRow("no minutes field") << "N.33"
                                    << "N.34" << 60 << 33;
  QTest::newRow("within one degree") << "N.32.45"
                                     << "N.33.15" << 30 << 33;
  QTest::newRow("seconds play no part") << "N.32.45.59"
                                        << "N.33.15.30" << 30 << 33;
}

void CoordinatesTest::span() {
  QFETCH(QString, start);
  QFETCH(QString, end);
  QFETCH(int, minutes);
  QFETCH(int, firstDegree);
  const bool longitude = start.startsWith(u'W') || start.startsWith(u'E');
  const Coordinates::Span s = Coordinates::span(Coordinates::parseBound(start), Coordinates::parseBound(end),
                                                longitude ? Coordinates::Axis::Longitude : Coordinates::Axis::Latitude);
  QCOMPARE(s.minutes, minutes);
  QCOMPARE(s.firstDegree, firstDegree);
}

void CoordinatesTest::text_data() {
  QTest::addColumn<bool>("latitude");
  QTest::addColumn<qreal>("coordinate");
  QTest::addColumn<QString>("dmm");
  QTest::addColumn<QString>("dms");
  QTest::newRow("bottom edge") << true << H / 2 << "32.30.000"
                               << "32.30.00";
  QTest::newRow("top edge") << true << -H / 2 << "34.00.000"
                            << "34.00.00";
  QTest::newRow("right edge") << false << W / 2 << "117.00.000"
                              << "117.00.00";
  QTest::newRow("left edge") << false << -W / 2 << "119.20.000"
                             << "119.20.00";
  QTest::newRow("1 s below 33, not a negative count") << true << Y33 + PER_SECOND << "32.59.983"
                                                      << "32.59.59";
  QTest::newRow("100 s above 33, minutes never rounded up") << true << Y33 - 100 * PER_SECOND << "33.01.667"
                                                            << "33.01.40";
  QTest::newRow("on the line of 118") << false << W / 2 - 60 * W / 140 << "118.00.000"
                                      << "118.00.00";
}

void CoordinatesTest::text() {
  QFETCH(bool, latitude);
  QFETCH(qreal, coordinate);
  QFETCH(QString, dmm);
  QFETCH(QString, dms);
  const Coordinates c = example();
  auto read = [&] { return latitude ? c.latitudeText(coordinate) : c.longitudeText(coordinate); };
  QCOMPARE(read(), dmm);
  Global::NotationType = QStringLiteral("DMS");
  QCOMPARE(read(), dms);
}

void CoordinatesTest::position_data() {
  QTest::addColumn<QString>("startLat");
  QTest::addColumn<QString>("bound");
  QTest::addColumn<qreal>("expected");
  QTest::newRow("latitude 33: its line") << "N.32.30"
                                         << "N.33" << Y33;
  QTest::newRow("latitude 32.45: below the line of 33") << "N.32.30"
                                                        << "N.32.45" << Y33 + 15 * H / 90;
  QTest::newRow("top edge") << "N.32.30"
                            << "N.34.00.00" << -H / 2;
  QTest::newRow("longitude 118.30") << "N.32.30"
                                    << "W.118.30.00" << W / 2 - 90 * W / 140;
  QTest::newRow("right edge") << "N.32.30"
                              << "W.117" << W / 2;
  QTest::newRow("whole-degree bottom edge") << "N.33.00"
                                            << "N.33.00" << H / 2;
  QTest::newRow("degrees not a number count as none") << "N.33.00"
                                                      << "N.x.30" << H / 2 - 30 * H / 60;
}

void CoordinatesTest::position() {
  QFETCH(QString, startLat);
  QFETCH(QString, bound);
  QFETCH(qreal, expected);
  const Coordinates c = example(startLat);
  const qreal got = bound.startsWith(u'W') ? c.xOfLongitude(bound) : c.yOfLatitude(bound);
  QVERIFY2(qAbs(got - expected) < 1e-9, qPrintable(QString::number(got) + u" != " + QString::number(expected)));
}

void CoordinatesTest::lettersAndDegrees() {
  const Coordinates c = example();
  QCOMPARE(c.latitudeString(-H / 2), QStringLiteral("N 34.00.000"));
  QCOMPARE(c.longitudeString(W / 2), QStringLiteral("W 117.00.000"));
  // The exact position, signed, not cut to whole minutes.
  QVERIFY(qAbs(c.latitude(Y33 - 100 * PER_SECOND) - (33 + 100 / 3600.0)) < 1e-12);
  QVERIFY(qAbs(c.latitude(Y33 - 100.5 * PER_SECOND) - (33 + 100.5 / 3600.0)) < 1e-12);
  QVERIFY(qAbs(c.longitude(-W / 2) + (119 + 20 / 60.0)) < 1e-12);
  QVERIFY(qAbs(c.longitude(W / 2 - 0.37 * W / 140) + (117 + 0.37 / 60)) < 1e-12);
}

void CoordinatesTest::roundTripWithinOneSecond() {
  const Coordinates c = example();
  Global::NotationType = QStringLiteral("DMS");
  for (qreal y = -H / 2; y <= H / 2; y += H / 37) {
    const QString bound = QStringLiteral("N.") + c.latitudeText(y);
    QVERIFY2(qAbs(c.yOfLatitude(bound) - y) <= PER_SECOND, qPrintable(bound));
  }
  for (qreal x = -W / 2; x <= W / 2; x += W / 41) {
    const QString bound = QStringLiteral("W.") + c.longitudeText(x);
    QVERIFY2(qAbs(c.xOfLongitude(bound) - x) <= W / (140 * 60), qPrintable(bound));
  }
}

void CoordinatesTest::signedCharts_data() {
  QTest::addColumn<QString>("startLat");
  QTest::addColumn<QString>("endLat");
  QTest::addColumn<QString>("startLong");
  QTest::addColumn<QString>("endLong");
  QTest::addColumn<qreal>("south");
  QTest::addColumn<qreal>("north");
  QTest::addColumn<qreal>("east");
  QTest::addColumn<qreal>("west");
  QTest::newRow("north and west") << "N.32.30"
                                  << "N.34.00"
                                  << "W.117.00"
                                  << "W.119.20" << 32.5 << 34.0 << -117.0 << -(119 + 20 / 60.0);
  QTest::newRow("across the equator and 0") << "S.0.40"
                                            << "N.0.50"
                                            << "E.0.50"
                                            << "W.0.40" << -40 / 60.0 << 50 / 60.0 << 50 / 60.0 << -40 / 60.0;
  QTest::newRow("south and east") << "S.34.30"
                                  << "S.33.00"
                                  << "E.151.40"
                                  << "E.150.20" << -34.5 << -33.0 << 151 + 40 / 60.0 << 150 + 20 / 60.0;
}

// On a chart in any hemisphere: the edges and every point between read their
// signed position, the texts carry the point's own hemisphere, and a bound
// text or a position goes back to its chart point.
void CoordinatesTest::signedCharts() {
  QFETCH(QString, startLat);
  QFETCH(QString, endLat);
  QFETCH(QString, startLong);
  QFETCH(QString, endLong);
  QFETCH(qreal, south);
  QFETCH(qreal, north);
  QFETCH(qreal, east);
  QFETCH(qreal, west);
  const Coordinates c(startLat, endLat, startLong, endLong, QSizeF(W, H));
  QVERIFY(qAbs(c.latitude(H / 2) - south) < 1e-12 && qAbs(c.latitude(-H / 2) - north) < 1e-12);
  QVERIFY(qAbs(c.longitude(W / 2) - east) < 1e-12 && qAbs(c.longitude(-W / 2) - west) < 1e-12);
  for (int i = 0; i <= 29; ++i) {
    const qreal y = -H / 2 + i * H / 29.3, x = -W / 2 + i * W / 29.7;
    const qreal lat = south + (H / 2 - y) / H * (north - south), lon = west + (x + W / 2) / W * (east - west);
    QVERIFY(qAbs(c.latitude(y) - lat) < 1e-12 && qAbs(c.longitude(x) - lon) < 1e-12);
    QVERIFY(qAbs(c.yAt(lat) - y) < 1e-9 && qAbs(c.xAt(lon) - x) < 1e-9);
    // Whole seconds, cut: the text's magnitude is within a second below,
    // and the letter is the point's own hemisphere.
    Global::NotationType = QStringLiteral("DMS");
    struct Read {
      QString letter, text;
      qreal value;
      QChar positive, negative;
    };
    for (const Read &r : {Read{c.latitudeLetter(y), c.latitudeText(y), lat, u'N', u'S'},
                          Read{c.longitudeLetter(x), c.longitudeText(x), lon, u'E', u'W'}}) {
      const QStringList f = r.text.split(u'.');
      const qreal magnitude = f.value(0).toInt() + f.value(1).toInt() / 60.0 + f.value(2).toInt() / 3600.0;
      QVERIFY2(qAbs(r.value) - magnitude >= -1e-9 && qAbs(r.value) - magnitude < 1 / 3600.0, qPrintable(r.text));
      QCOMPARE(r.letter, QString(r.value < 0 && magnitude > 0 ? r.negative : r.positive));
    }
    Global::NotationType = QStringLiteral("DMM");
    // The point's bound text, as a document would give it, lands on it
    // within a second.
    const QString latBound = Coordinates::boundText(lat, Coordinates::Axis::Latitude);
    const QString lonBound = Coordinates::boundText(lon, Coordinates::Axis::Longitude);
    QVERIFY2(qAbs(c.yOfLatitude(latBound) - y) <= H / ((north - south) * 3600) + 1e-9, qPrintable(latBound));
    QVERIFY2(qAbs(c.xOfLongitude(lonBound) - x) <= W / ((east - west) * 3600) + 1e-9, qPrintable(lonBound));
  }
}

void CoordinatesTest::boundText_data() {
  QTest::addColumn<qreal>("degrees");
  QTest::addColumn<bool>("latitude");
  QTest::addColumn<QString>("bound");
  QTest::newRow("latitude") << 32.7157 << true << "N.32.42.56";
  QTest::newRow("western longitude") << -117.1611 << false << "W.117.9.39";
  QTest::newRow("eastern longitude") << 151.2093 << false << "E.151.12.33";
  QTest::newRow("southern latitude") << -33.8688 << true << "S.33.52.7";
  QTest::newRow("half a degree") << 0.5 << true << "N.0.30.0";
  QTest::newRow("half a degree south") << -0.5 << true << "S.0.30.0";
  QTest::newRow("whole degrees") << 33.0 << true << "N.33.0.0";
  QTest::newRow("seconds cut, not rounded") << -118.99999 << false << "W.118.59.59";
  QTest::newRow("0 degrees of longitude") << 0.0 << false << "E.0.0.0";
  QTest::newRow("a hair south of the equator is on it") << -1e-9 << true << "N.0.0.0";
}

void CoordinatesTest::boundText() {
  QFETCH(qreal, degrees);
  QFETCH(bool, latitude);
  QFETCH(QString, bound);
  QCOMPARE(Coordinates::boundText(degrees, latitude ? Coordinates::Axis::Latitude : Coordinates::Axis::Longitude),
           bound);
}

FISHCHART_TEST_MAIN(CoordinatesTest)
#include "tst_coordinates.moc"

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
};

void CoordinatesTest::span_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("end");
  QTest::addColumn<int>("minutes");
  QTest::addColumn<int>("firstDegree");
  QTest::newRow("half-degree start") << "N.32.30"
                                     << "N.34.00" << 90 << 33;
  QTest::newRow("whole-degree start") << "W.117.00"
                                      << "W.119.20" << 140 << 117;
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
  Coordinates::Span s = Coordinates::span(Coordinates::parseBound(start), Coordinates::parseBound(end));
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
  QCOMPARE(c.latitude(Y33 - 100 * PER_SECOND), 33 + 1 / 60.0);
  QCOMPARE(c.longitude(-W / 2), 119 + 20 / 60.0);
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

FISHCHART_TEST_MAIN(CoordinatesTest)
#include "tst_coordinates.moc"

#include "BreakImages.h"
#include "LayersFixture.h"

#include "breaks/BreaksLayer.h"
#include "catchlog/ChartConditions.h"
#include "chart/PointerPosition.h"

#include <QBuffer>
#include <QTest>

#include <cmath>

using catchlog::ConditionId;
using namespace layerstest;

namespace {
constexpr int BREAK_ROW = 100;
// A cloud (transparent) over the picture's left quarter.
constexpr int CLOUD_RIGHT = 80;

QByteArray cloudySstPng() {
  QImage image = QImage::fromData(breakstest::sstPng(BREAK_ROW)).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < CLOUD_RIGHT; ++x)
      image.setPixel(x, y, qRgba(0, 0, 0, 0));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A chart point in the middle of a chart pixel, so that the readout's cut to
// whole coordinates lands on the same pixel after the trip through degrees.
QPointF middleOf(QPointF p) { return {std::floor(p.x()) + 0.5, std::floor(p.y()) + 0.5}; }
} // namespace

// A catch's conditions read off a chart with one SST date (a break along its
// middle row, cloud over its left quarter): each equals what the readout
// shows at the same spot, and the break is the one the breaks layer draws.
class ChartConditionsTest : public QObject {
  Q_OBJECT
private slots:
  void init() { testing::initTestEnvironment(); }
  void conditionsAreWhatTheChartShows_data();
  void conditionsAreWhatTheChartShows();
};

void ChartConditionsTest::conditionsAreWhatTheChartShows_data() {
  QTest::addColumn<QPointF>("fromBreak"); // picture pixels from the break's middle
  QTest::addColumn<bool>("breaksOn");
  QTest::addColumn<bool>("sstKnown");
  // How far the break is, in picture pixels, and the bearing toward it.
  QTest::addColumn<QPair<int, int>>("pixels");
  QTest::addColumn<QPair<int, int>>("bearing");
  QTest::newRow("on the break") << QPointF(0, 0) << true << true << qMakePair(0, 2) << qMakePair(0, 359);
  // The break runs west to east along its row: due south.
  QTest::newRow("open water north of it")
      << QPointF(0, -30) << true << true << qMakePair(27, 33) << qMakePair(170, 190);
  QTest::newRow("open water, breaks off") << QPointF(0, -30) << false << true << qMakePair(0, 0) << qMakePair(0, 0);
  // No break is found under the cloud: the nearest is its west end, south-east.
  QTest::newRow("under the cloud") << QPointF(-140, -30) << true << false << qMakePair(30, 400) << qMakePair(91, 179);
}

void ChartConditionsTest::conditionsAreWhatTheChartShows() {
  QFETCH(QPointF, fromBreak);
  QFETCH(bool, breaksOn);
  QFETCH(bool, sstKnown);
  using Range = QPair<int, int>;
  QFETCH(Range, pixels);
  QFETCH(Range, bearing);
  LayersFixture f;
  QVERIFY(f.chart.breaks);
  const QString url = f.serve(QStringLiteral("/sst-20261223.png"), cloudySstPng());
  f.configureLayers(layer(QStringLiteral("2"), QStringLiteral("sstlayer"), url,
                          QStringLiteral("type=\"radio\" selected=\"true\" min=\"60\" max=\"70\"")) +
                    charttest::LATLONG_ONLY);
  f.bindDates(date(QStringLiteral("20261223"), QStringLiteral("Wed, Dec 23"), url, true, QStringLiteral("60"),
                   QStringLiteral("70")));
  f.chart.dateMenu->startOfflineStorage();
  for (int i = 0; i < 500 && f.chart.dateMenu->storing(); ++i)
    f.driver.wait(16);
  BreaksLayer *breaks = f.chart.breaks;
  Temperature *readout = f.chart.session.legend;
  breaks->setShown(true);
  for (int i = 0; i < 3000 && breaks->fronts().empty(); ++i)
    f.driver.wait(16);
  QCOMPARE(breaks->fronts().size(), std::size_t(1));
  const Front front = breaks->fronts().front();
  const platform::Bitmap *picture =
      charttest::imageOf(f.chart.session.layerManager->getLayerByName(QStringLiteral("sstlayer")));
  platform::DisplayObject *chartProper = f.map()->MainArea();
  const QPointF onImage = front.points[front.points.size() / 2] + fromBreak;
  const QPointF spot = middleOf(picture->mapToItem(chartProper, onImage));
  breaks->setShown(breaksOn);
  f.driver.settle();

  const Coordinates coordinates = f.map()->coordinates();
  catchlog::Catch c;
  c.latitude = coordinates.latitude(spot.y());
  c.longitude = coordinates.longitude(spot.x());
  ChartConditions(readout, breaks).fill(c, coordinates);

  // The readout at the same spot.
  readout->findTemprature(spot.x(), spot.y());
  const QString shown = f.chart.pointer->TemperatureValue();
  const QString reason = f.chart.pointer->ReasonText();
  const catchlog::Condition &sst = c.condition(ConditionId::Sst);
  QCOMPARE(sst.known(), sstKnown);
  if (sstKnown) {
    QCOMPARE(sst.value + u" F", shown);
    QCOMPARE(sst.source, QStringLiteral("SST Wed, Dec 23"));
  } else {
    QCOMPARE(shown, Temperature::NO_VALUE);
    QCOMPARE(reason, Temperature::CLOUD);
    QCOMPARE(sst.source, u"SST Wed, Dec 23: " + reason);
  }
  QVERIFY(!c.condition(ConditionId::Chlorophyll).known());

  const catchlog::Condition &distance = c.condition(ConditionId::BreakDistance);
  QCOMPARE(distance.known(), breaksOn);
  if (!breaksOn) {
    QCOMPARE(distance.source, QStringLiteral("breaks not shown"));
    return;
  }
  QCOMPARE(distance.source, QStringLiteral("breaks of SST 20261223"));
  QCOMPARE(c.condition(ConditionId::BreakStrength).value, QString::number(std::abs(front.deltaF), 'f', 1));
  // Miles north to south of one picture pixel at the spot.
  const QPointF below = picture->mapToItem(chartProper, onImage + QPointF(0, 1));
  const double nmPerPixel = std::abs(coordinates.latitude(below.y()) - c.latitude) * 60;
  const double nm = distance.value.toDouble();
  QVERIFY2(nm >= (pixels.first - 0.5) * nmPerPixel && nm <= (pixels.second + 0.5) * nmPerPixel,
           qPrintable(distance.value + u" nm, " + QString::number(nm / nmPerPixel) + u" px"));
  const int toward = c.condition(ConditionId::BreakBearing).value.toInt();
  QVERIFY2(toward >= bearing.first && toward <= bearing.second, qPrintable(QString::number(toward)));
  if (fromBreak.isNull())
    QCOMPARE(reason, BreaksLayer::strengthText(front)); // the readout names the same break
}

FISHCHART_TEST_MAIN(ChartConditionsTest)
#include "tst_chartconditions.moc"

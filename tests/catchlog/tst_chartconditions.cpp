#include "BreakImages.h"
#include "LayersFixture.h"

#include "breaks/BreaksLayer.h"
#include "catchlog/ChartConditions.h"
#include "catchlog/SpotConditions.h"
#include "reports/ArcGraph.h"
#include "reports/SunMoon.h"

#include "chart/PointerPosition.h"
#include "platform/TextField.h"

#include <QBuffer>
#include <QDomDocument>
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

const QString SUNMOON = QStringLiteral(
    "<sunmoon><date>Wednesday, December 23, 2026</date><sunrise>6:52 AM PST</sunrise><sunset>4:51 PM PST</sunset>"
    "<label1>Waxing</label1><label2>52% illuminated</label2><beforepercent>40</beforepercent>"
    "<currentpercent>52.5</currentpercent></sunmoon>");
// Highs at 06:00 and 18:00, a low at 12:00.
const QString TIDES = QStringLiteral(
    "<tides station=\"Harbor\"><date1 label=\"Wed\"><time value=\"1\">00:00</time><time value=\"4\">06:00</time>"
    "<time value=\"1\">12:00</time><time value=\"4\">18:00</time><time value=\"2\">23:00</time></date1></tides>");
} // namespace

// A catch's conditions at several spots of a chart with one SST date (a
// break along its middle row, cloud over its left quarter): each equals
// what the readout shows at the same spot, the break is the one the breaks
// layer draws, and the sun, moon and tide are the panel's and the graph's.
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
  QTest::addColumn<bool>("tides"); // whether the region has its tide document
  QTest::newRow("on the break") << QPointF(0, 0) << true << true << qMakePair(0, 2) << qMakePair(0, 359) << true;
  // The break runs west to east along its row: due south.
  QTest::newRow("open water north of it")
      << QPointF(0, -30) << true << true << qMakePair(27, 33) << qMakePair(170, 190) << true;
  QTest::newRow("open water, breaks off, no tide document")
      << QPointF(0, -30) << false << true << qMakePair(0, 0) << qMakePair(0, 0) << false;
  // No break is found under the cloud: the nearest is its west end, south-east.
  QTest::newRow("under the cloud") << QPointF(-140, -30) << true << false << qMakePair(30, 400) << qMakePair(91, 179)
                                   << true;
}

void ChartConditionsTest::conditionsAreWhatTheChartShows() {
  QFETCH(QPointF, fromBreak);
  QFETCH(bool, breaksOn);
  QFETCH(bool, sstKnown);
  using Range = QPair<int, int>;
  QFETCH(Range, pixels);
  QFETCH(Range, bearing);
  QFETCH(bool, tides);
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

  // The whole spot through the one call the log's form makes: the chart's
  // conditions as above, the sun and moon as the panel shows them, the tide
  // as the graph draws it.
  QDomDocument sky, tide;
  QVERIFY(sky.setContent(SUNMOON));
  if (tides)
    QVERIFY(tide.setContent(TIDES));
  catchlog::Catch all;
  all.latitude = c.latitude;
  all.longitude = c.longitude;
  const QDate today(2026, 12, 23);
  SpotConditions({readout, breaks, [&] { return coordinates; }, [&] { return sky.documentElement(); },
                  [&] { return tide.documentElement(); }, [&] { return today; }})
      .fill(all, QDateTime(today, QTime(7, 30)));
  for (ConditionId id : {ConditionId::Sst, ConditionId::Chlorophyll, ConditionId::BreakDistance,
                         ConditionId::BreakBearing, ConditionId::BreakStrength})
    QCOMPARE(all.condition(id), c.condition(id));
  f.chart.sunMoon->update(sky.documentElement());
  QCOMPARE(all.condition(ConditionId::MoonPhase).value,
           f.chart.sunMoon->child<platform::TextField>(QStringLiteral("txtPhases"))->text());
  QCOMPARE(all.condition(ConditionId::SunEvent).value, QStringLiteral("sunrise"));
  QCOMPARE(all.condition(ConditionId::SunMinutes).value, QStringLiteral("38"));
  if (tides) {
    ArcGraph graph;
    graph.draw(tide);
    // The graph's first high or low after 07:30 is the low at 12:00.
    QCOMPARE(graph.turnLabels().at(1).text, QStringLiteral("12:00\n1"));
    QVERIFY(!graph.turnLabels().at(1).high);
    QCOMPARE(all.condition(ConditionId::TideNext).value, QStringLiteral("low"));
    QCOMPARE(all.condition(ConditionId::TideNextMinutes).value, QStringLiteral("270"));
    QCOMPARE(all.condition(ConditionId::TideTrend).value, QStringLiteral("falling"));
    QCOMPARE(all.condition(ConditionId::TideHeight).value, QStringLiteral("3.25"));
  } else {
    QVERIFY(!all.condition(ConditionId::TideHeight).known());
    QVERIFY(!all.condition(ConditionId::TideNext).known());
    QCOMPARE(all.condition(ConditionId::TideHeight).source, QStringLiteral("no tide document"));
  }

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

#include "BreakImages.h"
#include "LayersFixture.h"
#include "TestConsole.h"

#include "breaks/BreaksLayer.h"
#include "breaks/ChartScale.h"
#include "breaks/FrontDetector.h"
#include "breaks/SstDecode.h"
#include "layers/DateList.h"
#include "layers/TemperaturePalette.h"

#include "platform/Stage.h"

#include <QGraphicsScene>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

using namespace layerstest;

// The breaks over a chart: a palette-coloured SST date with one break along
// its middle row, picked from the date menu, served by a test server.
class BreaksLayerTest : public QObject {
  Q_OBJECT
private slots:
  void init() { testing::initTestEnvironment(); }
  void drawsTheDatesBreakThinAtEveryZoom();
  void layerButtonShowsAndHides();
  void driftDrawsTheTwoEarlierDatesFainterBeneath();
  void legendKeySaysTheColoursAndTheDriftsDates();
  void readoutOnABreakSaysItsStrength();
  void aDateWithARefusedRangeGetsNoBreaks_data();
  void aDateWithARefusedRangeGetsNoBreaks();
  void breaksAreMeasuredOnTheChartsOwnScale_data();
  void breaksAreMeasuredOnTheChartsOwnScale();
};

namespace {
constexpr int BREAK_ROW = 100;

// The breaks layer joins the chart screen as the app's composition does.
struct BreaksFixture : LayersFixture {
  BreaksFixture() { QVERIFY2(chart.breaks, "the chart screen is built with its breaks layer"); }
};

QByteArray sstPng(int breakRow = BREAK_ROW) { return breakstest::sstPng(breakRow); }

QImage screenShot() {
  QGraphicsScene *scene = platform::Stage::instance()->scene();
  return platform::Stage::instance()->grab(scene->sceneRect().size().toSize());
}

// Rows of a column, within 12 px of y, that differ between two shots.
int changedRows(const QImage &a, const QImage &b, QPoint at) {
  int n = 0;
  for (int y = at.y() - 12; y <= at.y() + 12; ++y)
    if (y >= 0 && y < a.height() && a.pixel(at.x(), y) != b.pixel(at.x(), y))
      ++n;
  return n;
}

// Where the middle of the longest front is on screen.
QPoint frontOnScreen(const charttest::ChartFixture &f, const BreaksLayer *layer) {
  const Front *longest = nullptr;
  for (const Front &f : layer->fronts())
    if (!longest || f.lengthPx > longest->lengthPx)
      longest = &f;
  const QPointF image = longest->points[longest->points.size() / 2];
  // Image pixels to the chart proper, as the layer draws them.
  const platform::Bitmap *picture =
      charttest::imageOf(f.chart.session.layerManager->getLayerByName(QStringLiteral("sstlayer")));
  return picture->mapToScene(image).toPoint();
}
} // namespace

void BreaksLayerTest::drawsTheDatesBreakThinAtEveryZoom() {
  BreaksFixture f;
  const QString today = f.serve(QStringLiteral("/sst-today.png"), charttest::png(8, 8, QColor(0x99, 0xFE, 0x80)));
  const QString dated = f.serve(QStringLiteral("/sst-20261222.png"), sstPng());
  f.configureLayers(charttest::LATLONG_ONLY +
                    layer(QStringLiteral("2"), QStringLiteral("sstlayer"), today,
                          QStringLiteral("type=\"radio\" selected=\"true\" min=\"60\" max=\"70\"")));
  f.bindDates(date(QStringLiteral("20261223"), QStringLiteral("Wed, Dec 23"), today, true) +
              date(QStringLiteral("20261222"), QStringLiteral("Tue, Dec 22"), dated, false, QStringLiteral("60"),
                   QStringLiteral("70")));
  BreaksLayer *breaks = f.chart.breaks;
  QVERIFY(breaks);
  QVERIFY(!breaks->shown());
  breaks->setShown(true);
  bool drawn = false;
  connect(breaks, &BreaksLayer::drawn, this, [&] { drawn = true; });
  f.chart.dateMenu->show();
  f.driver.wait(SlidingPanel::SLIDE_MS + 20);
  f.driver.tap(LayersFixture::centreOf(f.chart.dateMenu->list(QStringLiteral("SST"))->rows().at(1)));
  f.driver.wait(DateList::SELECT_DELAY_MS + SlidingPanel::SLIDE_MS + 20);
  for (int i = 0; i < 3000 && !drawn; ++i)
    f.driver.wait(16);
  QVERIFY(drawn);
  QCOMPARE(breaks->imageName(), QStringLiteral("R123/images/L_SST20261222.png"));
  QCOMPARE(breaks->fronts().size(), std::size_t(1));
  QVERIFY(std::abs(breaks->fronts().front().points.front().y() - BREAK_ROW) < 2);

  const int widths[] = {0, 3};
  QList<int> onScreen;
  for (int level : widths) {
    if (level) {
      f.chart.zoom->ResizeMap(level);
      f.chart.zoom->ShowActualMap();
      f.driver.wait(ZoomMap::COMMIT_MS + 16);
      QCOMPARE(f.map()->MainContainerArea()->scaleX(), 1.0 + level);
    }
    const QPoint at = frontOnScreen(f, f.chart.breaks);
    breaks->setShown(false);
    f.driver.settle();
    const QImage hidden = screenShot();
    breaks->setShown(true);
    f.driver.settle();
    const QImage shown = screenShot();
    QVERIFY2(QRect(QPoint(), shown.size()).contains(at), qPrintable(QString::number(at.x())));
    // The line is where the break is, in its strength's colour.
    const QRgb colour = shown.pixel(at);
    const quint32 expected = BreaksLayer::colourFor(breaks->fronts().front().gradientFPerNm);
    QCOMPARE(colour & 0xFFFFFF, expected);
    onScreen.append(changedRows(hidden, shown, at));
  }
  // The line and its casing, a few screen pixels wide.
  QVERIFY2(onScreen[0] >= BreaksLayer::CASING_WIDTH - 1 && onScreen[0] <= BreaksLayer::CASING_WIDTH + 2,
           qPrintable(QString::number(onScreen[0])));
  QCOMPARE(onScreen[1], onScreen[0]);
}

// Below the map's layer buttons in the layers panel (the catches' and night
// mode's two come after), off at first; a tap switches the lines on and the next one off.
void BreaksLayerTest::layerButtonShowsAndHides() {
  BreaksFixture f;
  f.configureLayers(charttest::LATLONG_ONLY +
                    layer(QStringLiteral("2"), QStringLiteral("sstlayer"), {}, QStringLiteral("type=\"radio\"")));
  MyRadioButton *button = f.chart.breaks->button();
  QVERIFY(button);
  QCOMPARE(button->LabelText(), QStringLiteral("Temperature breaks"));
  QCOMPARE(button->parentObject(), f.chart.displayOptions->Container());
  MyRadioButton *drift = f.chart.breaks->driftButton();
  QVERIFY(drift);
  for (platform::DisplayObject *c : f.chart.displayOptions->Container()->children())
    if (auto *other = qobject_cast<MyRadioButton *>(c); other && c != button && c != drift)
      QVERIFY(other->Id().startsWith(u"night") || other->Id() == u"catches" ? c->y() > drift->y()
                                                                            : c->y() < button->y());
  QVERIFY(!button->Selected());
  QVERIFY(!f.map()->BreaksArea()->isVisible());
  f.chart.rightMenu->choose(QStringLiteral("mcLayers"));
  f.driver.wait(SlidingPanel::SLIDE_MS + 20);
  for (bool on : {true, false}) {
    f.driver.tap(button->getBounds().center());
    QCOMPARE(button->Selected(), on);
    QCOMPARE(f.chart.breaks->shown(), on);
    QCOMPARE(f.map()->BreaksArea()->isVisible(), on);
  }
  // The drift, just below, comes with the breaks and goes with them.
  QCOMPARE(drift->LabelText(), QStringLiteral("Break drift"));
  QVERIFY(drift->y() > button->y());
  f.driver.tap(drift->getBounds().center());
  QVERIFY(drift->Selected() && button->Selected());
  QVERIFY(f.chart.breaks->drift() && f.chart.breaks->shown());
  f.driver.tap(button->getBounds().center());
  QVERIFY(!drift->Selected() && !button->Selected());
  QVERIFY(!f.chart.breaks->drift() && !f.map()->BreaksArea()->isVisible());
}

namespace {
// A chart whose own SST image (today) has its break at rows[0], and two
// earlier dates with it at rows[1] and rows[2], all copied into the store.
void chartWithThreeDates(BreaksFixture &f, const int (&rows)[3]) {
  const QString ids[] = {QStringLiteral("20261223"), QStringLiteral("20261222"), QStringLiteral("20261221")};
  const QString labels[] = {QStringLiteral("Wed, Dec 23"), QStringLiteral("Tue, Dec 22"),
                            QStringLiteral("Mon, Dec 21")};
  QString dates;
  QString today;
  for (int i = 0; i < 3; ++i) {
    const QString url = f.serve(u"/sst-" + ids[i] + u".png", sstPng(rows[i]));
    if (i == 0)
      today = url;
    dates += date(ids[i], labels[i], url, i == 0, QStringLiteral("60"), QStringLiteral("70"));
  }
  // The grid layer after the SST layer, as in the demo's documents.
  f.configureLayers(layer(QStringLiteral("2"), QStringLiteral("sstlayer"), today,
                          QStringLiteral("type=\"radio\" selected=\"true\" min=\"60\" max=\"70\"")) +
                    charttest::LATLONG_ONLY);
  f.bindDates(dates);
  f.chart.dateMenu->startOfflineStorage();
  for (int i = 0; i < 500 && f.chart.dateMenu->storing(); ++i)
    f.driver.wait(16);
  QVERIFY(!f.chart.dateMenu->storing());
}

// How opaque a drawn line is at a pixel: the share of the way from the
// background to the line's colour, on the channel where they differ most.
qreal opacityAt(QRgb background, QRgb shown, quint32 line) {
  const int bg[] = {qRed(background), qGreen(background), qBlue(background)};
  const int sh[] = {qRed(shown), qGreen(shown), qBlue(shown)};
  const int ln[] = {int(line >> 16 & 0xFF), int(line >> 8 & 0xFF), int(line & 0xFF)};
  int best = 0;
  for (int c = 1; c < 3; ++c)
    if (std::abs(ln[c] - bg[c]) > std::abs(ln[best] - bg[best]))
      best = c;
  return std::abs(ln[best] - bg[best]) < 40 ? 0 : qreal(sh[best] - bg[best]) / (ln[best] - bg[best]);
}
} // namespace

// The same break moved by 10 image rows a day over three dates: with the
// drift on, a column of the chart crosses three lines 10 rows apart, the
// shown date's opaque and the earlier ones fainter.
void BreaksLayerTest::driftDrawsTheTwoEarlierDatesFainterBeneath() {
  BreaksFixture f;
  const int rows[] = {110, 100, 90};
  chartWithThreeDates(f, rows);
  BreaksLayer *breaks = f.chart.breaks;
  breaks->setDrift(true);
  QVERIFY(breaks->shown());
  f.driver.settle();
  const std::vector<BreaksLayer::Dated> &dates = breaks->dates();
  QCOMPARE(dates.size(), std::size_t(3));
  QCOMPARE(dates[0].imageName, QStringLiteral("R123/images/2sstlayer.png"));
  QCOMPARE(dates[1].imageName, QStringLiteral("R123/images/L_SST20261222.png"));
  QCOMPARE(dates[2].imageName, QStringLiteral("R123/images/L_SST20261221.png"));
  QCOMPARE(breaks->fronts().size(), std::size_t(1));

  const QPoint at = frontOnScreen(f, f.chart.breaks);
  f.map()->BreaksArea()->setVisibleFlag(false);
  f.driver.settle();
  const QImage hidden = screenShot();
  f.map()->BreaksArea()->setVisibleFlag(true);
  f.driver.settle();
  const QImage shown = screenShot();
  const platform::Bitmap *picture =
      charttest::imageOf(f.chart.session.layerManager->getLayerByName(QStringLiteral("sstlayer")));
  const qreal rowsOnScreen = (picture->mapToScene(QPointF(0, 10)) - picture->mapToScene(QPointF(0, 0))).y();
  const quint32 colour = BreaksLayer::colourFor(breaks->fronts().front().gradientFPerNm);
  // Runs of changed pixels up the column from today's line: their middle
  // and their most opaque pixel.
  struct Run {
    int first, last;
    qreal opacity;
  };
  QList<Run> runs;
  for (int y = at.y() + 6; y > at.y() - 3 * rowsOnScreen && y > 0; --y) {
    if (shown.pixel(at.x(), y) == hidden.pixel(at.x(), y))
      continue;
    const qreal o = opacityAt(hidden.pixel(at.x(), y), shown.pixel(at.x(), y), colour);
    if (!runs.isEmpty() && runs.last().first == y + 1) {
      runs.last().first = y;
      runs.last().opacity = std::max(runs.last().opacity, o);
    } else {
      runs.append({y, y, o});
    }
  }
  QCOMPARE(runs.size(), 3);
  for (int i = 1; i < 3; ++i) {
    const qreal apart = (runs[i - 1].first + runs[i - 1].last - runs[i].first - runs[i].last) / 2.0;
    QVERIFY2(std::abs(apart - rowsOnScreen) <= 2, qPrintable(QString::number(apart)));
  }
  QVERIFY2(runs[0].opacity > 0.8, qPrintable(QString::number(runs[0].opacity)));
  QVERIFY2(runs[1].opacity < runs[0].opacity - 0.2, qPrintable(QString::number(runs[1].opacity)));
  QVERIFY2(runs[2].opacity < runs[1].opacity - 0.1, qPrintable(QString::number(runs[2].opacity)));
}

// The SST legend's key of the breaks: hidden until the breaks show, then
// above the scale with the drawer open tall; with the drift, a shade per date
// named by the date list's words, the shown date first; gone with the breaks.
void BreaksLayerTest::legendKeySaysTheColoursAndTheDriftsDates() {
  BreaksFixture f;
  const int rows[] = {110, 100, 90};
  chartWithThreeDates(f, rows);
  TopHeader *header = f.chart.topHeader;
  platform::DisplayObject *sst = header->legend(QStringLiteral("mcSSTLegend"));
  platform::DisplayObject *key = sst->findByName(QStringLiteral("mcBreaksKey"));
  QVERIFY(key);
  platform::DisplayObject *drift = key->findByName(QStringLiteral("mcDriftKey"));
  QVERIFY(drift);
  // The load leaves the drawer open on the SST legend, short.
  QCOMPARE(header->lastLegend(), sst);
  QCOMPARE(header->drawer()->y(), TopHeader::SHORT_Y);
  QVERIFY(!key->isVisible());
  BreaksLayer *breaks = f.chart.breaks;
  breaks->setShown(true);
  QVERIFY(key->isVisible());
  QVERIFY(!drift->isVisible());
  QCOMPARE(header->drawer()->y(), TopHeader::TALL_Y);
  // The key lies inside the chart window, above the scale's bar.
  const QRectF keyOnScreen = key->getBounds();
  QVERIFY2(keyOnScreen.top() >= header->mapToScene(QPointF(0, MapArea::TOP_MARGIN)).y() - 0.5,
           qPrintable(QString::number(keyOnScreen.top())));
  QVERIFY(keyOnScreen.bottom() <= sst->childByName(QStringLiteral("mcBar"))->getBounds().top());
  breaks->setDrift(true);
  QVERIFY(drift->isVisible());
  const QStringList labels{QStringLiteral("Wed, Dec 23"), QStringLiteral("Tue, Dec 22"), QStringLiteral("Mon, Dec 21")};
  for (int k = 1; k <= 3; ++k) {
    QVERIFY(drift->findByName(QStringLiteral("mcDriftDate%1").arg(k))->isVisible());
    QCOMPARE(drift->findByName(QStringLiteral("txtDriftDate%1").arg(k))->dumpText(), labels.at(k - 1));
  }
  // Another date shown: the shades name it and the one before it.
  f.chart.dateMenu->show();
  f.driver.wait(SlidingPanel::SLIDE_MS + 20);
  f.driver.tap(LayersFixture::centreOf(f.chart.dateMenu->list(QStringLiteral("SST"))->rows().at(1)));
  f.driver.wait(DateList::SELECT_DELAY_MS + SlidingPanel::SLIDE_MS + 20);
  for (int i = 0; i < 300 && breaks->imageName() != u"R123/images/L_SST20261222.png"; ++i)
    f.driver.wait(16);
  QCOMPARE(drift->findByName(QStringLiteral("txtDriftDate1"))->dumpText(), labels.at(1));
  QCOMPARE(drift->findByName(QStringLiteral("txtDriftDate2"))->dumpText(), labels.at(2));
  QVERIFY(!drift->findByName(QStringLiteral("mcDriftDate3"))->isVisible());
  breaks->setShown(false);
  QVERIFY(!key->isVisible());
  QCOMPARE(header->drawer()->y(), TopHeader::SHORT_Y);
}

// A touch on the shown date's break reads its strength in the reason line;
// away from it, or with the breaks off, the reason is the date as before.
void BreaksLayerTest::readoutOnABreakSaysItsStrength() {
  BreaksFixture f;
  const int rows[] = {110, 100, 90};
  chartWithThreeDates(f, rows);
  BreaksLayer *breaks = f.chart.breaks;
  breaks->setShown(true);
  f.driver.settle();
  QCOMPARE(breaks->fronts().size(), std::size_t(1));
  const Front front = breaks->fronts().front();
  const QString strength = BreaksLayer::strengthText(front);
  QVERIFY2(QRegularExpression(QStringLiteral("^Break \\d+\\.\\d F, \\d+\\.\\d F/nm$")).match(strength).hasMatch(),
           qPrintable(strength));
  QVERIFY(std::abs(front.deltaF) > 2 && std::abs(front.deltaF) < 3.5);
  const QPoint on = frontOnScreen(f, f.chart.breaks);
  auto reasonAt = [&](QPoint p) {
    f.driver.tap(p);
    f.driver.wait(50);
    return f.chart.pointer->ReasonText();
  };
  QCOMPARE(reasonAt(on), strength);
  QCOMPARE(reasonAt(on + QPoint(0, -30)), QStringLiteral("Wed, Dec 23"));
  breaks->setShown(false);
  QCOMPARE(reasonAt(on), QStringLiteral("Wed, Dec 23"));
}

void BreaksLayerTest::aDateWithARefusedRangeGetsNoBreaks_data() {
  QTest::addColumn<QString>("min");
  QTest::addColumn<QString>("max");
  QTest::newRow("max nan") << "60"
                           << "nan";
  QTest::newRow("min -1e308") << "-1e308"
                              << "70";
  QTest::newRow("max inf") << "60"
                           << "inf";
}

// The picked date's scale is refused: its fronts are not looked for (they
// would be read on a scale of NaN), and a line says why.
void BreaksLayerTest::aDateWithARefusedRangeGetsNoBreaks() {
  QFETCH(QString, min);
  QFETCH(QString, max);
  BreaksFixture f;
  testing::TestConsole console(f.root());
  const QString today = f.serve(QStringLiteral("/sst-today.png"), charttest::png(8, 8, QColor(0x99, 0xFE, 0x80)));
  const QString dated = f.serve(QStringLiteral("/sst-20261222.png"), sstPng());
  f.configureLayers(charttest::LATLONG_ONLY +
                    layer(QStringLiteral("2"), QStringLiteral("sstlayer"), today,
                          QStringLiteral("type=\"radio\" selected=\"true\" min=\"60\" max=\"70\"")));
  f.bindDates(date(QStringLiteral("20261223"), QStringLiteral("Wed, Dec 23"), today, true) +
              date(QStringLiteral("20261222"), QStringLiteral("Tue, Dec 22"), dated, false, min, max));
  BreaksLayer *breaks = f.chart.breaks;
  breaks->setShown(true);
  bool drawn = false;
  connect(breaks, &BreaksLayer::drawn, this, [&] { drawn = true; });
  f.chart.dateMenu->show();
  f.driver.wait(SlidingPanel::SLIDE_MS + 20);
  f.driver.tap(LayersFixture::centreOf(f.chart.dateMenu->list(QStringLiteral("SST"))->rows().at(1)));
  f.driver.wait(DateList::SELECT_DELAY_MS + SlidingPanel::SLIDE_MS + 20);
  for (int i = 0; i < 300 && !drawn; ++i)
    f.driver.wait(16);
  QCOMPARE(breaks->imageName(), QStringLiteral("R123/images/L_SST20261222.png"));
  QVERIFY(breaks->fronts().empty());
  const QStringList said = console.lines(QStringLiteral("BreaksLayer::requestMissing::"));
  QCOMPARE(said.size(), 1);
  QVERIFY2(
      said[0].startsWith(QStringLiteral("BreaksLayer::requestMissing::R123/images/L_SST20261222.png range refused: ")),
      qPrintable(said[0]));
}

void BreaksLayerTest::breaksAreMeasuredOnTheChartsOwnScale_data() {
  QTest::addColumn<int>("region");
  for (int i = 0; i < int(std::size(charttest::REGIONS)); ++i)
    QTest::newRow(charttest::REGIONS[i].name) << i;
}

// A break's gradient is per nautical mile of the chart it lies on: the
// chart's edges in signed degrees give the miles a pixel spans, in either
// hemisphere and across the equator and the meridian of 0.
void BreaksLayerTest::breaksAreMeasuredOnTheChartsOwnScale() {
  QFETCH(int, region);
  const charttest::Region &r = charttest::REGIONS[region];
  BreaksFixture f;
  const QByteArray png = sstPng();
  const QString today = f.serve(QStringLiteral("/sst-today.png"), png);
  f.configure(charttest::LATLONG_ONLY + layer(QStringLiteral("2"), QStringLiteral("sstlayer"), today,
                                              QStringLiteral("type=\"radio\" selected=\"true\" min=\"60\" max=\"70\"")),
              r);
  BreaksLayer *breaks = f.chart.breaks;
  bool drawn = false;
  connect(breaks, &BreaksLayer::drawn, this, [&] { drawn = true; });
  breaks->setShown(true);
  for (int i = 0; i < 3000 && !drawn; ++i)
    f.driver.wait(16);
  QVERIFY(drawn);
  const QImage image = QImage::fromData(png);
  const std::vector<Front> expected =
      FrontDetector().detect(sstdecode::decode(image, 60, 70),
                             ChartScale::fromBounds(r.north, r.south, r.west, r.east, image.width(), image.height()));
  QCOMPARE(expected.size(), std::size_t(1));
  QCOMPARE(breaks->fronts().size(), expected.size());
  const Front &got = breaks->fronts().front();
  QVERIFY2(std::abs(got.gradientFPerNm - expected.front().gradientFPerNm) < 1e-9 * expected.front().gradientFPerNm,
           qPrintable(QString::number(got.gradientFPerNm) + u" against " +
                      QString::number(expected.front().gradientFPerNm)));
}

FISHCHART_TEST_MAIN(BreaksLayerTest)
#include "tst_breakslayer.moc"

#include "LayersFixture.h"

#include "breaks/BreaksLayer.h"
#include "layers/DateList.h"
#include "layers/TemperaturePalette.h"

#include "platform/Stage.h"

#include <QGraphicsScene>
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
};

namespace {
constexpr int W = 320, H = 200, BREAK_ROW = 100;

QByteArray sstPng() {
  QImage image(W, H, QImage::Format_RGB32);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const double t = 65 + 1.5 * std::tanh((y - BREAK_ROW) / 3.0) + 0.2 * std::sin(x * 0.7 + y * 1.3);
      const int i = std::clamp(int(std::lround((t - 60) / 10 * TemperaturePalette::SIZE)), 1, 404);
      image.setPixel(x, y, TemperaturePalette::colours()[size_t(i)]);
    }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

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
QPoint frontOnScreen() {
  const BreaksLayer *layer = BreaksLayer::inst;
  const Front *longest = nullptr;
  for (const Front &f : layer->fronts())
    if (!longest || f.lengthPx > longest->lengthPx)
      longest = &f;
  const QPointF image = longest->points[longest->points.size() / 2];
  // Image pixels to the chart proper, as the layer draws them.
  const platform::Bitmap *picture = charttest::imageOf(ManageLayer::inst->getLayerByName(QStringLiteral("sstlayer")));
  return picture->mapToScene(image).toPoint();
}
} // namespace

void BreaksLayerTest::drawsTheDatesBreakThinAtEveryZoom() {
  LayersFixture f;
  const QString today = f.serve(QStringLiteral("/sst-today.png"), charttest::png(8, 8, QColor(0x99, 0xFE, 0x80)));
  const QString dated = f.serve(QStringLiteral("/sst-20261222.png"), sstPng());
  f.configureLayers(charttest::LATLONG_ONLY +
                    layer(QStringLiteral("2"), QStringLiteral("sstlayer"), today,
                          QStringLiteral("type=\"radio\" selected=\"true\" min=\"60\" max=\"70\"")));
  f.bindDates(date(QStringLiteral("20261223"), QStringLiteral("Wed, Dec 23"), today, true) +
              date(QStringLiteral("20261222"), QStringLiteral("Tue, Dec 22"), dated, false, QStringLiteral("60"),
                   QStringLiteral("70")));
  BreaksLayer *breaks = BreaksLayer::inst;
  QVERIFY(breaks);
  QVERIFY(!breaks->shown());
  bool drawn = false;
  connect(breaks, &BreaksLayer::drawn, this, [&] { drawn = true; });
  DateMenu::inst->show();
  f.driver.wait(SlidingPanel::SLIDE_MS + 20);
  f.driver.tap(LayersFixture::centreOf(DateMenu::inst->list(QStringLiteral("SST"))->rows().at(1)));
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
      ZoomMap::inst->ResizeMap(level);
      ZoomMap::inst->ShowActualMap();
      f.driver.wait(ZoomMap::COMMIT_MS + 16);
      QCOMPARE(f.map()->MainContainerArea()->scaleX(), 1.0 + level);
    }
    const QPoint at = frontOnScreen();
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
  QVERIFY(onScreen[0] >= 2 && onScreen[0] <= 4);
  QCOMPARE(onScreen[1], onScreen[0]);
}

// Below the map's layer buttons in the layers panel, off at first; a tap
// switches the lines on and the next one off.
void BreaksLayerTest::layerButtonShowsAndHides() {
  LayersFixture f;
  f.configureLayers(charttest::LATLONG_ONLY +
                    layer(QStringLiteral("2"), QStringLiteral("sstlayer"), {}, QStringLiteral("type=\"radio\"")));
  MyRadioButton *button = BreaksLayer::inst->button();
  QVERIFY(button);
  QCOMPARE(button->LabelText(), QStringLiteral("Temperature breaks"));
  QCOMPARE(button->parentObject(), DisplayOptions::inst->Container());
  for (platform::DisplayObject *c : DisplayOptions::inst->Container()->children())
    if (c != button && qobject_cast<MyRadioButton *>(c))
      QVERIFY(c->y() < button->y());
  QVERIFY(!button->Selected());
  QVERIFY(!f.map()->BreaksArea()->isVisible());
  RightMenu::inst->choose(QStringLiteral("mcLayers"));
  f.driver.wait(SlidingPanel::SLIDE_MS + 20);
  for (bool on : {true, false}) {
    f.driver.tap(button->getBounds().center());
    QCOMPARE(button->Selected(), on);
    QCOMPARE(BreaksLayer::inst->shown(), on);
    QCOMPARE(f.map()->BreaksArea()->isVisible(), on);
  }
}

QTEST_MAIN(BreaksLayerTest)
#include "tst_breakslayer.moc"

#include "ChartFixture.h"

#include "platform/Clock.h"
#include "platform/TextField.h"

#include "layers/DisplayOptions.h"
#include "tools/ToolsMenu.h"

#include <QPixmapCache>

using namespace charttest;
using platform::DisplayObject;

namespace {
// A layer image and a marker that count their own drawing, wherever it
// happens: in the scene, into a bitmap cache or into the chart's picture.
class CountingBitmap : public platform::Bitmap {
public:
  using Bitmap::Bitmap;
  mutable int paints = 0;
  void paintContent(QPainter *p) const override {
    ++paints;
    Bitmap::paintContent(p);
  }
};

// A picture whose every pixel differs from its neighbours, so a blurred or
// misplaced stand-in shows.
QImage patternPicture() {
  QImage picture(512, 362, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
  return picture;
}

// A layer image that fills the chart area of its record.
CountingBitmap *addLayerImage(platform::DisplayObject *record, const QImage &picture) {
  auto *image = new CountingBitmap(picture);
  image->setScaleXY(425.0 / picture.width());
  record->addChild(image);
  image->setPos(-212.5, -image->height() / 2);
  return image;
}

// The workers draw the tiles while the driver waits for them, and frame
// ticks ask for the layers in view once the window rests. Idle ticks are
// given until all is done, up to far more than any window and margin needs.
bool refineWhileIdle(ChartFixture &f, const ChartBitmapCache *chart) {
  for (int ms = 0; chart->refining() && ms < 60000; ms += 100)
    f.driver.wait(100);
  return !chart->refining();
}

// A frame of the window itself, as the screen shows it.
QImage windowFrame(ChartFixture &f) { return f.stage.view()->viewport()->grab().toImage(); }

// A one-finger stroke of steps moves by step each, starting at from; a frame
// of that size is drawn after every move, as the window would.
void strokeDrawingFrames(ChartFixture &f, const QPointF &from, const QPointF &step, int steps, const QSize &frame) {
  f.driver.touch(0, QStringLiteral("begin"), from);
  for (int i = 1; i <= steps; ++i) {
    f.driver.touch(0, QStringLiteral("move"), from + step * i);
    f.stage.grab(frame);
  }
  f.driver.touch(0, QStringLiteral("end"), from + step * steps);
}
} // namespace

class NavigationTest : public QObject {
  Q_OBJECT
private slots:
  void init() { Global::setRunMode(Global::MOBILE_MODE); }
  void cleanup() { Global::setRunMode(Global::PC_MODE); }
  void panLimits_data();
  void panLimits();
  void cardBlocksTouches();
  void dragMarkerStaysOnItsPointThroughAZoom_data();
  void dragMarkerStaysOnItsPointThroughAZoom();
  void pressOnAControlNeverReachesTheChart_data();
  void pressOnAControlNeverReachesTheChart();
  void readoutKeepsTheHemisphere_data();
  void readoutKeepsTheHemisphere();
  void gridAndLabelsKeepTheHemisphere_data();
  void gridAndLabelsKeepTheHemisphere();
  void pinch_data();
  void pinch();
  void liftedPinchFingerDoesNotPan();
  void zoomButtons();
  void zoomFromPinchLevel_data();
  void zoomFromPinchLevel();
  void panFramesBlitOnePicture();
  void panPastThePreparedPartDrawsNoLayer();
  void commitDrawsTheWindowThenTheMargin();
  void aTileFromAWorkerShowsOnTheNextFrame();
  void staleTilesAreDropped_data();
  void staleTilesAreDropped();
  void layerArrivingWhileLoadingIsDrawnInOnTicks();
  void lastLayerOfALoadIsDrawnInOnTicks();
  void firstZoomStepShowsTheLayersDrawnAhead();
  void gridRidesTheTiles();
  void labelsStayOnTheirEdges();
  void registeredFollowersPanAndRedraw();
  void mouseDragReadsEveryFrameAndEndsOnLeavingTheChart();
  void chartStaysInsideTheWindow_data();
  void chartStaysInsideTheWindow();
  void switchedOffLayerStaysOffAfterZoom_data();
  void switchedOffLayerStaysOffAfterZoom();
  void framesShowWhatAWholeRepaintShows();
};

void NavigationTest::panLimits_data() {
  QTest::addColumn<int>("level");
  QTest::addColumn<qreal>("limitX");
  QTest::newRow("scale 1: no sideways pan") << 0 << 0.0;
  QTest::newRow("scale 2: a quarter either way") << 1 << 425.0 / 4;
}

void NavigationTest::panLimits() {
  QFETCH(int, level);
  QFETCH(qreal, limitX);
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  if (level) {
    f.chart.zoom->ResizeMap(level);
    f.chart.zoom->ShowActualMap();
    f.driver.wait(1000);
  }
  DisplayObject *chart = f.map()->MainArea();
  QPointF c = f.centre();
  f.driver.touch(0, QStringLiteral("begin"), c);
  QVERIFY(f.map()->TouchLayer()->visibleFlag());
  // Far past the right limit.
  for (int i = 1; i <= 10; ++i)
    f.driver.touch(0, QStringLiteral("move"), c + QPointF(40 * i, 0));
  QCOMPARE(chart->x(), limitX);
  QCOMPARE(chart->y(), 0.0);
  // The readout keeps following the finger over the chart.
  QPointF last = c + QPointF(200, 0);
  f.driver.touch(0, QStringLiteral("move"), last);
  QString expected = QStringLiteral("W") + f.nav()->longitudeText(chart->mapFromScene(last).x());
  QCOMPARE(f.chart.pointer->LongitudeText(), expected);
  QVERIFY(f.nav()->dragMarker()->visibleFlag());
  f.driver.touch(0, QStringLiteral("end"), last);
  QVERIFY(!f.map()->TouchLayer()->visibleFlag());
  QCOMPARE(f.nav()->touchCount(), 0);
  // Followers keep the chart's position.
  QCOMPARE(f.map()->GridArea()->pos(), chart->pos());
  QCOMPARE(f.map()->HoteByteArea()->pos(), chart->pos());
}

void NavigationTest::readoutKeepsTheHemisphere_data() {
  QTest::addColumn<int>("region");
  for (int i = 0; i < int(std::size(REGIONS)); ++i)
    QTest::newRow(REGIONS[i].name) << i;
}

// Wherever the finger is, the readout writes the position with the letter
// of its own hemisphere, on either side of the equator and of 0 degrees.
void NavigationTest::readoutKeepsTheHemisphere() {
  QFETCH(int, region);
  const Region &r = REGIONS[region];
  ChartFixture f;
  f.configure(LATLONG_ONLY, r);
  const QPointF c = f.centre();
  const QPointF points[] = {c + QPointF(-101.7, -57.3), c + QPointF(-3.1, -2.9), c + QPointF(97.9, 61.1),
                            c + QPointF(-88.3, 59.9), c + QPointF(91.3, -49.7)};
  for (const QPointF &p : points) {
    f.driver.touch(0, QStringLiteral("begin"), p);
    const Region::Position exact = r.at(f.onChart(p), f.area());
    const QString lat = f.chart.pointer->LatitudeText(), lon = f.chart.pointer->LongitudeText();
    QVERIFY2(std::abs(readPosition(lat) - exact.latitude) <= WRITTEN_TOLERANCE,
             qPrintable(lat + u" for " + QString::number(exact.latitude)));
    QVERIFY2(std::abs(readPosition(lon) - exact.longitude) <= WRITTEN_TOLERANCE,
             qPrintable(lon + u" for " + QString::number(exact.longitude)));
    f.driver.touch(0, QStringLiteral("end"), p);
  }
}

void NavigationTest::gridAndLabelsKeepTheHemisphere_data() { readoutKeepsTheHemisphere_data(); }

// Each grid line lies on a whole degree (or a whole 10 minutes) of its own
// position, every such line within the chart is drawn, and the degree labels
// name those degrees with their hemispheres.
void NavigationTest::gridAndLabelsKeepTheHemisphere() {
  QFETCH(int, region);
  const Region &r = REGIONS[region];
  ChartFixture f;
  f.configure(LATLONG_ONLY, r);
  DisplayObject *main = f.map()->MainArea();
  // Multiples of step minutes from a to b, ends included.
  auto multiples = [](double a, double b, int step) {
    QList<int> out;
    for (int m = int(std::ceil(std::min(a, b) * 60 / step - 1e-9)); m * step <= std::max(a, b) * 60 + 1e-9; ++m)
      out << m * step;
    return out;
  };
  for (GridLines *grid : {f.nav()->grid(), f.nav()->grid2()}) {
    const int step = grid == f.nav()->grid() ? 60 : 10;
    QList<int> horizontal, vertical;
    for (DisplayObject *line : grid->lines()) {
      const QSizeF size = line->property("lineSize").toSizeF();
      const Region::Position at = r.at(line->mapToItem(main, QPointF(0, 0)), f.area());
      const bool across = size.width() > size.height();
      const double minutes = across ? at.latitude * 60 : at.longitude * 60;
      // Within a pixel: a line is drawn a little off its point to stay sharp.
      const double perPixel =
          across ? (r.north - r.south) * 60 / f.area().height() : (r.east - r.west) * 60 / f.area().width();
      QVERIFY2(std::abs(minutes - std::round(minutes / step) * step) < perPixel, qPrintable(QString::number(minutes)));
      (across ? horizontal : vertical) << int(std::round(minutes / step) * step);
    }
    std::sort(horizontal.begin(), horizontal.end());
    std::sort(vertical.begin(), vertical.end());
    QCOMPARE(horizontal, multiples(r.south, r.north, step));
    QCOMPARE(vertical, multiples(r.west, r.east, step));
  }
  auto texts = [](const CoordinateLabels *labels) {
    QStringList out;
    for (const platform::TextField *label : labels->labels())
      if (label->text().endsWith(QChar(0xB0)))
        out << label->text();
    out.sort();
    return out;
  };
  auto named = [&](double a, double b, const char *letters) {
    QStringList out;
    for (int m : multiples(a, b, 60))
      out << (m ? QString(QChar::fromLatin1(letters[m < 0 ? 1 : 0])) : QString()) + QString::number(std::abs(m) / 60) +
                 QChar(0xB0);
    out.sort();
    return out;
  };
  QCOMPARE(texts(f.nav()->latitudeLabel()), named(r.south, r.north, "NS"));
  QCOMPARE(texts(f.nav()->longitudeLabel()), named(r.west, r.east, "EW"));
}

void NavigationTest::cardBlocksTouches() {
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  f.chart.zoom->ResizeMap(1);
  f.chart.zoom->ShowActualMap();
  f.driver.wait(1000);
  LatLangLabel::cardOpen = [] { return true; };
  f.chart.pointer->setLatitudeText(QString());
  f.driver.touch(0, QStringLiteral("begin"), f.centre());
  f.driver.touch(0, QStringLiteral("move"), f.centre() + QPointF(50, 0));
  f.driver.touch(0, QStringLiteral("end"), f.centre() + QPointF(50, 0));
  LatLangLabel::cardOpen = nullptr;
  QCOMPARE(f.map()->MainArea()->x(), 0.0);
  QVERIFY(f.chart.pointer->LatitudeText().isEmpty());
}

void NavigationTest::pinch_data() {
  QTest::addColumn<qreal>("spread");
  QTest::addColumn<qreal>("level");
  QTest::newRow("150 px apart") << 150.0 << 1.5;
  QTest::newRow("together, clamped to 0") << -100.0 << 0.0;
  QTest::newRow("far apart, clamped to 9") << 1200.0 << 9.0;
}

void NavigationTest::pinch() {
  QFETCH(qreal, spread);
  QFETCH(qreal, level);
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  QPointF c = f.centre();
  QPointF a = c - QPointF(60, 0), b = c + QPointF(60, 0);
  f.driver.touch(0, QStringLiteral("begin"), a);
  f.driver.touch(1, QStringLiteral("begin"), b);
  f.driver.touch(1, QStringLiteral("move"), b + QPointF(spread, 0));
  QCOMPARE(f.chart.zoom->Zoom(), level);
  // The snapshot shows the level; the chart keeps its committed scale.
  QCOMPARE(f.map()->MainContainerArea()->scaleX(), 1.0);
  QVERIFY(f.map()->MainAreaBMP()->visibleFlag() && !f.map()->MainArea()->visibleFlag());
  QCOMPARE(f.map()->MainAreaBMP()->scaleX(), 1 + level);
  f.driver.touch(1, QStringLiteral("end"), b + QPointF(spread, 0));
  f.driver.touch(0, QStringLiteral("end"), a);
  f.driver.wait(999);
  QVERIFY(!f.nav()->grid2()->visibleFlag() || level < 2.8);
  QCOMPARE(f.map()->MainContainerArea()->scaleX(), 1.0);
  f.driver.wait(17);
  QCOMPARE(f.map()->MainContainerArea()->scaleX(), 1 + level);
  QVERIFY(!f.map()->MainAreaBMP()->visibleFlag() && f.map()->MainArea()->visibleFlag());
  // The fine set only after the commit, from 3.8 on.
  QCOMPARE(f.nav()->grid2()->visibleFlag(), 1 + level >= 3.8);
}

void NavigationTest::liftedPinchFingerDoesNotPan() {
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  f.chart.zoom->ResizeMap(2);
  f.chart.zoom->ShowActualMap();
  f.driver.wait(1000);
  QPointF c = f.centre();
  f.driver.touch(0, QStringLiteral("begin"), c);
  f.driver.touch(1, QStringLiteral("begin"), c + QPointF(80, 0));
  f.driver.touch(1, QStringLiteral("end"), c + QPointF(80, 0));
  QPointF before = f.map()->MainArea()->pos();
  f.driver.touch(0, QStringLiteral("move"), c + QPointF(60, 30));
  QCOMPARE(f.map()->MainArea()->pos(), before);
  f.driver.touch(0, QStringLiteral("end"), c + QPointF(60, 30));
}

void NavigationTest::zoomButtons() {
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  ZoomMap *zoom = f.chart.zoom;
  DisplayObject *plus = zoom->childByName(QStringLiteral("mcPlus"));
  DisplayObject *minus = zoom->childByName(QStringLiteral("mcMinus"));
  // Minus at level 0 stays there, at its limit look.
  f.driver.tap(minus->getBounds().center());
  QCOMPARE(zoom->Zoom(), 0.0);
  QCOMPARE(minus->currentFrame(), 2);
  f.driver.wait(1000);
  // The control is drawn from one picture; a button's new look makes it again.
  const QPointF plusCentre = plus->getBounds().center();
  const QRgb plusNormal = f.stage.grab(QSize(480, 320)).pixel(plusCentre.toPoint() + QPoint(4, 4));
  for (int i = 0; i < 9; ++i) {
    f.driver.tap(plus->getBounds().center());
    f.driver.wait(500);
    // Between taps only the snapshot scales.
    QCOMPARE(f.map()->MainContainerArea()->scaleX(), 1.0);
    QCOMPARE(f.map()->MainAreaBMP()->scaleX(), 2.0 + i);
  }
  QCOMPARE(zoom->Zoom(), 9.0);
  QCOMPARE(plus->currentFrame(), 2);
  QVERIFY(f.stage.grab(QSize(480, 320)).pixel(plusCentre.toPoint() + QPoint(4, 4)) != plusNormal);
  f.driver.tap(plus->getBounds().center());
  QCOMPARE(zoom->Zoom(), 9.0);
  // One commit, 1000 ms after the last tap.
  f.driver.wait(984);
  QVERIFY(zoom->commitPending());
  f.driver.wait(32);
  QVERIFY(!zoom->commitPending());
  QCOMPARE(f.map()->MainContainerArea()->scaleX(), 10.0);
  QVERIFY(!zoom->BMPArea());
}

void NavigationTest::zoomFromPinchLevel_data() {
  QTest::addColumn<bool>("usePlus");
  QTest::addColumn<qreal>("level");
  QTest::newRow("plus") << true << 4.0;
  QTest::newRow("minus") << false << 2.0;
}

void NavigationTest::zoomFromPinchLevel() {
  QFETCH(bool, usePlus);
  QFETCH(qreal, level);
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  f.chart.zoom->ResizeMap(3.4);
  usePlus ? f.chart.zoom->plus() : f.chart.zoom->minus();
  QCOMPARE(f.chart.zoom->Zoom(), level);
  f.driver.wait(1016);
  QCOMPARE(f.map()->MainContainerArea()->scaleX(), 1 + level);
}

void NavigationTest::panFramesBlitOnePicture() {
  ChartFixture f;
  f.configure(LATLONG_ONLY + QStringLiteral("<layer id=\"2\" name=\"base\" active=\"true\"></layer>"));
  MapAreaVO *base = f.map()->LayerArray().at(1);
  auto *image = new CountingBitmap(QImage(512, 362, QImage::Format_RGB32));
  image->setScaleXY(425.0 / 512);
  base->addChild(image);
  image->setPos(-212.5, -image->height() / 2);
  auto *marker = new CountingBitmap(QImage(12, 12, QImage::Format_ARGB32_Premultiplied));
  marker->setCacheAsBitmap(true);
  f.map()->HoteByteArea()->addChild(marker);
  f.chart.zoom->ResizeMap(3);
  f.chart.zoom->ShowActualMap();
  f.driver.wait(1000);
  const QSize frame(1920, 1280);
  f.stage.grab(frame);
  const int flattened = f.map()->MainArea()->flattenCount();
  const qint64 drawnHere = f.map()->MainArea()->pixelsDrawnHere();
  const int zoomPictures = f.chart.zoom->pictureRenders();
  // The grid lines are pictures too.
  QList<DisplayObject *> lines;
  for (DisplayObject *grid : f.map()->GridArea()->children())
    for (DisplayObject *line : grid->children())
      lines << line;
  auto lineRenders = [&lines] {
    QList<int> n;
    for (DisplayObject *line : std::as_const(lines))
      n << line->bitmapCacheRenders();
    return n;
  };
  const QList<int> linesBefore = lineRenders();
  QVERIFY(std::count_if(linesBefore.begin(), linesBefore.end(), [](int n) { return n > 0; }) >= 4);
  image->paints = marker->paints = 0;
  QPointF c = f.centre();
  strokeDrawingFrames(f, c, QPointF(2, 1), 20, frame);
  QVERIFY(f.map()->MainArea()->x() != 0);
  // Neither the layers nor a marker were drawn on this thread: the frames
  // blitted, and the tiles the pan reached came from the workers.
  QCOMPARE(f.map()->MainArea()->pixelsDrawnHere(), drawnHere);
  QVERIFY(f.map()->MainArea()->flattenCount() > flattened);
  QCOMPARE(image->paints, 0);
  QCOMPARE(marker->paints, 0);
  QVERIFY(zoomPictures > 0);
  QCOMPARE(f.chart.zoom->pictureRenders(), zoomPictures);
  // A line has one picture for the window and one for the grabs: one
  // scrolled into either is drawn once, and none is drawn per frame.
  const QList<int> linesAfter = lineRenders();
  for (int i = 0; i < lines.size(); ++i)
    QVERIFY(linesAfter[i] <= std::max(linesBefore[i], 2));
  // Every picture the chart keeps in Qt's pixmap cache fits in its limit,
  // so none is thrown away between frames.
  qint64 itemCaches = 0;
  std::function<void(const DisplayObject *)> walk = [&](const DisplayObject *o) {
    itemCaches += o->bitmapCacheBytes();
    for (const DisplayObject *c : o->children())
      walk(c);
  };
  walk(f.screen);
  QVERIFY(marker->bitmapCacheBytes() > 0);
  QVERIFY2(qint64(QPixmapCache::cacheLimit()) * 1024 >= itemCaches, qPrintable(QString::number(itemCaches)));
}

void NavigationTest::panPastThePreparedPartDrawsNoLayer() {
  ChartFixture f;
  f.configure(LATLONG_ONLY + QStringLiteral("<layer id=\"2\" name=\"base\" active=\"true\"></layer>"));
  CountingBitmap *image = addLayerImage(f.map()->LayerArray().at(1), patternPicture());
  image->setSmoothing(true);
  ChartBitmapCache *chart = f.map()->MainArea();
  f.chart.zoom->ResizeMap(9);
  f.chart.zoom->ShowActualMap();
  f.driver.wait(1000);
  const QSize frame(1920, 1280);
  f.stage.grab(frame);
  // Frame ticks prepare the overview and the margin round the window.
  QVERIFY(refineWhileIdle(f, chart));
  image->paints = 0;
  const int standIns = chart->standInCount();
  const qint64 drawnHere = chart->pixelsDrawnHere();
  // A stroke well past the margin, faster than the workers can follow.
  QPointF c = f.centre();
  f.driver.touch(0, QStringLiteral("begin"), c);
  for (int i = 1; i <= 30; ++i) {
    f.driver.touchAtOnce(0, QStringLiteral("move"), c + QPointF(-6, -4) * i);
    f.stage.grab(frame);
  }
  f.driver.touchAtOnce(0, QStringLiteral("end"), c + QPointF(-6, -4) * 30);
  QCOMPARE(image->paints, 0);
  QCOMPARE(chart->pixelsDrawnHere(), drawnHere);
  QVERIFY(chart->standInCount() > standIns);
  QVERIFY(chart->refining());
  // The workers make the stand-ins sharp: the window then looks as if it
  // had been drawn in one piece.
  QVERIFY(refineWhileIdle(f, chart));
  const QImage tiled = f.stage.grab(frame);
  chart->invalidate();
  const QImage whole = f.stage.grab(frame);
  QCOMPARE(tiled.size(), whole.size());
  int worst = 0;
  for (int y = 0; y < whole.height(); y += 3)
    for (int x = 0; x < whole.width(); x += 3) {
      QRgb a = tiled.pixel(x, y), b = whole.pixel(x, y);
      worst = std::max(
          {worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
    }
  // Smoothing rounds a little differently where tiles meet; a stand-in left
  // on screen differs by far more.
  QVERIFY2(worst <= 8, qPrintable(QString::number(worst)));
}

void NavigationTest::commitDrawsTheWindowThenTheMargin() {
  ChartFixture f;
  f.configure(LATLONG_ONLY + QStringLiteral("<layer id=\"2\" name=\"base\" active=\"true\"></layer>"));
  CountingBitmap *image = addLayerImage(f.map()->LayerArray().at(1), QImage(512, 362, QImage::Format_RGB32));
  ChartBitmapCache *chart = f.map()->MainArea();
  const QSize frame(1920, 1280);
  f.stage.grab(frame);
  QVERIFY(refineWhileIdle(f, chart));
  f.chart.zoom->ResizeMap(3);
  f.chart.zoom->ShowActualMap();
  f.driver.wait(1000);
  QCOMPARE(f.map()->MainContainerArea()->scaleX(), 4.0);
  // The first frame at the new scale flattens the window, to whole tiles,
  // and no margin round it.
  const qint64 before = chart->flattenedPixels();
  f.stage.grab(frame);
  const qint64 first = chart->flattenedPixels() - before;
  QVERIFY2(first > 0 && first <= qint64(frame.width() + 512) * (frame.height() + 512),
           qPrintable(QString::number(first)));
  // Idle ticks draw the margin: a pan within it draws no layer.
  QVERIFY(chart->refining());
  QVERIFY(refineWhileIdle(f, chart));
  image->paints = 0;
  const QPointF c = f.centre();
  strokeDrawingFrames(f, c, QPointF(4, 2.5), 10, frame);
  QVERIFY(f.map()->MainArea()->x() != 0);
  QCOMPARE(image->paints, 0);
}

// The window's frames draw no tile themselves: a tile not ready shows
// nothing of the chart (here there is no overview to stand in), and the
// frame after its job arrived shows it.
void NavigationTest::aTileFromAWorkerShowsOnTheNextFrame() {
  ChartFixture f;
  f.configure(LATLONG_ONLY + QStringLiteral("<layer id=\"2\" name=\"base\" active=\"true\"></layer>"));
  QImage red(512, 362, QImage::Format_RGB32);
  red.fill(qRgb(200, 40, 40));
  addLayerImage(f.map()->LayerArray().at(1), red);
  ChartBitmapCache *chart = f.map()->MainArea();
  f.chart.zoom->ResizeMap(3);
  f.chart.zoom->ShowActualMap();
  f.driver.wait(1000);
  QVERIFY(refineWhileIdle(f, chart));
  QCOMPARE(windowFrame(f).pixel(480, 320), qRgb(200, 40, 40));
  chart->invalidate();
  const qint64 drawnHere = chart->pixelsDrawnHere();
  const int made = chart->flattenCount();
  const QImage first = windowFrame(f);
  QVERIFY(first.pixel(480, 320) != qRgb(200, 40, 40));
  QVERIFY(chart->refining());
  QCOMPARE(chart->flattenCount(), made);
  f.driver.settle();
  QVERIFY(chart->flattenCount() > made);
  QCOMPARE(windowFrame(f).pixel(480, 320), qRgb(200, 40, 40));
  QCOMPARE(chart->pixelsDrawnHere(), drawnHere);
}

void NavigationTest::staleTilesAreDropped_data() {
  QTest::addColumn<bool>("newScale");
  QTest::newRow("the chart zoomed meanwhile") << true;
  QTest::newRow("the window moved far meanwhile") << false;
}

// Tiles asked for at one scale and place arrive after the chart has left
// them: they are not shown.
void NavigationTest::staleTilesAreDropped() {
  QFETCH(bool, newScale);
  ChartFixture f;
  f.configure(LATLONG_ONLY + QStringLiteral("<layer id=\"2\" name=\"base\" active=\"true\"></layer>"));
  addLayerImage(f.map()->LayerArray().at(1), patternPicture());
  ChartBitmapCache *chart = f.map()->MainArea();
  f.chart.zoom->ResizeMap(9);
  f.chart.zoom->ShowActualMap();
  f.driver.wait(1000);
  QVERIFY(refineWhileIdle(f, chart));
  chart->invalidate();
  windowFrame(f);
  QVERIFY(chart->refining());
  const int dropped = chart->droppedTiles();
  if (newScale) {
    f.chart.zoom->ResizeMap(6);
    f.chart.zoom->ShowActualMap();
    platform::Clock::instance().advance(1000);
    QCOMPARE(f.map()->MainContainerArea()->scaleX(), 7.0);
  } else {
    const QPointF c = f.centre();
    f.driver.touchAtOnce(0, QStringLiteral("begin"), c);
    for (int i = 1; i <= 12; ++i)
      f.driver.touchAtOnce(0, QStringLiteral("move"), c + QPointF(-40, -30) * i);
    f.driver.touchAtOnce(0, QStringLiteral("end"), c + QPointF(-40, -30) * 12);
    QVERIFY(f.map()->MainArea()->x() != 0);
  }
  windowFrame(f);
  f.driver.settle();
  QVERIFY(chart->droppedTiles() > dropped);
  QVERIFY(refineWhileIdle(f, chart));
  // As the window drawn afresh from new tiles.
  const QImage shown = windowFrame(f);
  chart->invalidate();
  windowFrame(f);
  QVERIFY(refineWhileIdle(f, chart));
  QCOMPARE(shown, windowFrame(f));
}

void NavigationTest::layerArrivingWhileLoadingIsDrawnInOnTicks() {
  ChartFixture f;
  f.configure(LATLONG_ONLY + QStringLiteral("<layer id=\"2\" name=\"base\" active=\"true\"></layer>"));
  MapAreaVO *base = f.map()->LayerArray().at(1);
  ChartBitmapCache *chart = f.map()->MainArea();
  const QSize frame(1920, 1280);
  auto add = [&](QRgb colour) {
    QImage picture(512, 362, QImage::Format_RGB32);
    picture.fill(colour);
    return addLayerImage(base, picture);
  };
  add(qRgb(200, 40, 40));
  const QImage before = f.stage.grab(frame);
  QVERIFY(refineWhileIdle(f, chart));
  // As while the canvas loads its layers: a new layer over the old one.
  chart->setRedrawOnTicks(true);
  CountingBitmap *arrived = add(qRgb(40, 40, 200));
  const QPoint middle(960, 640);
  const qint64 drawnHere = chart->pixelsDrawnHere();
  QCOMPARE(f.stage.grab(frame).pixel(middle), before.pixel(middle));
  QCOMPARE(chart->pixelsDrawnHere(), drawnHere);
  QVERIFY(chart->refining());
  QVERIFY(refineWhileIdle(f, chart));
  QVERIFY(arrived->paints > 0);
  QCOMPARE(f.stage.grab(frame).pixel(middle), qRgb(40, 40, 200));
  // Once the load is done, a change is drawn in the frame that shows it.
  chart->setRedrawOnTicks(false);
  add(qRgb(40, 200, 40));
  QCOMPARE(f.stage.grab(frame).pixel(middle), qRgb(40, 200, 40));
}

void NavigationTest::lastLayerOfALoadIsDrawnInOnTicks() {
  ChartFixture f;
  const QString base = f.serve(QStringLiteral("/base.png"), png(512, 362, QColor(200, 40, 40)));
  // Slow enough that the waits below stop waiting for it (a stalled reply),
  // so frames show the base layer before it arrives.
  const QString top = f.serve(QStringLiteral("/top.png"), png(512, 362, QColor(40, 40, 200)), 1500);
  QDomDocument doc;
  doc.setContent(mapDocument(LATLONG_ONLY + QStringLiteral("<layer id=\"2\" name=\"base\" active=\"true\">%1</layer>"
                                                           "<layer id=\"3\" name=\"top\" active=\"true\">%2</layer>")
                                                .arg(base, top)));
  ChartBitmapCache *chart = f.map()->MainArea();
  const QSize frame(1920, 1280);
  const QPoint middle(960, 640);
  const QRgb red = qRgb(200, 40, 40), blue = qRgb(40, 40, 200);
  // The window draws a frame on every tick while the chart loads.
  f.map()->configureMapArea(doc);
  bool baseShown = false;
  for (int i = 0; i < 600 && !f.map()->isComplete(); ++i) {
    baseShown = f.stage.grab(frame).pixel(middle) == red || baseShown;
    f.driver.wait(16);
  }
  QVERIFY(f.map()->isComplete());
  QVERIFY(baseShown);
  // The top layer landed as the load ended, with no frame in between: the
  // frame after the load still shows the old tiles and flattens nothing.
  const qint64 before = chart->flattenedPixels();
  QCOMPARE(f.stage.grab(frame).pixel(middle), red);
  QCOMPARE(chart->flattenedPixels() - before, 0);
  QVERIFY(chart->refining());
  QVERIFY(refineWhileIdle(f, chart));
  QCOMPARE(f.stage.grab(frame).pixel(middle), blue);
  // After that, every change is drawn in the frame that shows it, the
  // loaded look come back again included.
  MapAreaVO *topLayer = f.map()->LayerArray().at(2);
  topLayer->setVisibleFlag(false);
  QCOMPARE(f.stage.grab(frame).pixel(middle), red);
  topLayer->setVisibleFlag(true);
  QCOMPARE(f.stage.grab(frame).pixel(middle), blue);
}

// The zoom snapshot shows the layers alone, drawn ahead: kept from the
// commit's first frame, and drawn again on the ticks at rest after a pan.
// A rider drawn into the tiles (the markers) is not in it.
void NavigationTest::firstZoomStepShowsTheLayersDrawnAhead() {
  ChartFixture f;
  f.configure(LATLONG_ONLY + QStringLiteral("<layer id=\"2\" name=\"base\" active=\"true\"></layer>"));
  addLayerImage(f.map()->LayerArray().at(1), patternPicture());
  ChartBitmapCache *chart = f.map()->MainArea();
  f.chart.zoom->ResizeMap(3);
  f.chart.zoom->ShowActualMap();
  f.driver.wait(1000);
  // The window's own size: its repaints and the grabs share one set of tiles.
  const QSize frame = f.stage.view()->viewport()->size();
  const qreal deviceScale = frame.width() / 480.0;
  const QPoint middle(frame.width() / 2, frame.height() / 2);
  const QImage layersOnly = f.stage.grab(frame);
  // A red square over the window's middle, drawn into the chart's tiles.
  auto *rider = new DisplayObject(f.map()->MainContainerArea());
  rider->setPos(chart->pos());
  f.map()->followers().add(rider);
  auto *square = new DisplayObject(rider);
  square->graphics().beginFill(0xFF0000);
  square->graphics().drawRect(-5, -5, 10, 10);
  square->graphics().endFill();
  square->setPos(rider->mapFromScene(QPointF(middle) / deviceScale));
  chart->addRider(rider);
  f.stage.grab(frame);
  QVERIFY(refineWhileIdle(f, chart));
  QCOMPARE(f.stage.grab(frame).pixel(middle), qRgb(255, 0, 0));
  const int notReady = chart->snapshotsNotReady();
  f.chart.zoom->ResizeMap(3);
  const QImage first = f.stage.grab(frame);
  QCOMPARE(chart->snapshotsNotReady(), notReady);
  // The snapshot at the committed scale looks as the layers did.
  QCOMPARE(first.pixel(middle), layersOnly.pixel(middle));
  f.chart.zoom->ShowActualMap();
  f.driver.wait(1000);
  QVERIFY(!f.chart.zoom->BMPArea());

  // After a pan and a rest, the layers in view are ready again.
  const QPointF c = f.centre();
  strokeDrawingFrames(f, c, QPointF(3, 2), 10, frame);
  f.stage.grab(frame);
  QVERIFY(refineWhileIdle(f, chart));
  const QPoint squareAt = (square->mapToScene(QPointF(0, 0)) * deviceScale).toPoint();
  QCOMPARE(f.stage.grab(frame).pixel(squareAt), qRgb(255, 0, 0));
  f.chart.zoom->ResizeMap(3);
  const QImage afterPan = f.stage.grab(frame);
  QCOMPARE(chart->snapshotsNotReady(), notReady);
  QVERIFY(afterPan.pixel(squareAt) != qRgb(255, 0, 0));
  f.chart.zoom->ShowActualMap();
  f.driver.wait(1000);
}

// The grid is drawn into the chart's tiles: the scene does not walk its
// lines, and the window still shows them, and stops showing them when the
// grid is switched off.
void NavigationTest::gridRidesTheTiles() {
  ChartFixture f;
  f.configure(LATLONG_ONLY + QStringLiteral("<layer id=\"2\" name=\"base\" active=\"true\"></layer>"));
  addLayerImage(f.map()->LayerArray().at(1), patternPicture());
  ChartBitmapCache *chart = f.map()->MainArea();
  DisplayObject *grid = f.map()->GridArea();
  f.chart.zoom->ResizeMap(3);
  f.chart.zoom->ShowActualMap();
  f.driver.wait(1000);
  const QSize frame = f.stage.view()->viewport()->size();
  const qreal deviceScale = frame.width() / 480.0;
  // A vertical line inside the window, read across the window's middle row.
  int x = -1;
  for (DisplayObject *lines : grid->children())
    for (DisplayObject *line : lines->children()) {
      const QRectF r = line->sceneBoundingRect();
      if (x < 0 && r.width() < 4 && r.height() > 100 && r.center().x() > 20 && r.center().x() < 400)
        x = qRound(r.center().x() * deviceScale);
    }
  QVERIFY(x > 0);
  const int y = frame.height() / 2;
  auto lineShows = [&](const QImage &with, const QImage &without) {
    for (int dx = -4; dx <= 4; ++dx)
      if (with.pixel(x + dx, y) != without.pixel(x + dx, y))
        return true;
    return false;
  };
  QVERIFY(chart->carries(grid));
  QVERIFY(grid->isVisible());
  QVERIFY(!grid->QGraphicsItem::isVisible());
  f.stage.grab(frame);
  QVERIFY(refineWhileIdle(f, chart));
  const QImage shown = f.stage.grab(frame);
  grid->setVisibleFlag(false);
  f.stage.grab(frame);
  QVERIFY(refineWhileIdle(f, chart));
  const QImage hidden = f.stage.grab(frame);
  QVERIFY(lineShows(shown, hidden));
  grid->setVisibleFlag(true);
  f.stage.grab(frame);
  QVERIFY(refineWhileIdle(f, chart));
  QCOMPARE(f.stage.grab(frame), shown);
}

void NavigationTest::labelsStayOnTheirEdges() {
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  f.chart.zoom->ResizeMap(3);
  f.chart.zoom->ShowActualMap();
  f.driver.wait(1000);
  DisplayObject *longStrip = f.map()->LongitudeArea2();
  DisplayObject *latStrip = f.map()->LatitudeArea2();
  const qreal longY = longStrip->getBounds().y(), latX = latStrip->x();
  QPointF c = f.centre();
  f.driver.touch(0, QStringLiteral("begin"), c);
  f.driver.touch(0, QStringLiteral("move"), c + QPointF(-70, -50));
  f.driver.touch(0, QStringLiteral("end"), c + QPointF(-70, -50));
  QPointF p = f.map()->MainArea()->pos();
  QVERIFY(p.x() < 0 && p.y() < 0);
  QCOMPARE(longStrip->getBounds().y(), longY);
  QCOMPARE(latStrip->x(), latX);
  QCOMPARE(longStrip->x(), p.x() * 4 + 215.5);
  QCOMPARE(latStrip->y(), p.y() * 4 + f.window().height() / 2 + 3);
}

void NavigationTest::registeredFollowersPanAndRedraw() {
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  // An overlay's markers keep their size on screen; a tool's own container
  // follows the pan.
  auto *marker = new DisplayObject(f.map()->HoteByteArea());
  QList<qreal> scales;
  f.map()->followers().add(f.map()->HoteByteArea(), [&](qreal scale) {
    scales << scale;
    marker->setScaleXY(1 / scale);
  });
  auto *tool = new DisplayObject(f.map()->MainContainerArea());
  f.map()->followers().add(tool);
  f.chart.zoom->ResizeMap(3);
  f.chart.zoom->ShowActualMap();
  f.driver.wait(1000);
  QCOMPARE(scales, QList<qreal>{4.0});
  QCOMPARE(marker->scaleX(), 0.25);
  QPointF c = f.centre();
  f.driver.touch(0, QStringLiteral("begin"), c);
  f.driver.touch(0, QStringLiteral("move"), c + QPointF(-70, -50));
  f.driver.touch(0, QStringLiteral("end"), c + QPointF(-70, -50));
  QVERIFY(f.map()->MainArea()->x() < 0);
  QCOMPARE(tool->pos(), f.map()->MainArea()->pos());
  QCOMPARE(f.map()->HoteByteArea()->pos(), f.map()->MainArea()->pos());
  // The boat keeps its own redraw alongside.
  QCOMPARE(f.map()->BoatIcon()->scaleX(), 0.25);
}

void NavigationTest::mouseDragReadsEveryFrameAndEndsOnLeavingTheChart() {
  Global::setRunMode(Global::PC_MODE);
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  f.chart.zoom->ResizeMap(1);
  f.chart.zoom->ShowActualMap();
  f.driver.wait(1000);
  int lookups = 0;
  connect(f.nav(), &LatLangLabel::temperatureLookup, this, [&lookups] { ++lookups; });
  const QPointF c = f.centre();
  f.driver.mouse(QStringLiteral("down"), c);
  QCOMPARE(lookups, 1);
  QVERIFY(f.nav()->IsMove());
  f.driver.mouse(QStringLiteral("move"), c + QPointF(30, 10));
  f.driver.wait(160);
  // The value under the pointer is asked for on every frame the button is
  // held; the chart followed the mouse (scale 2: half the screen distance).
  QVERIFY2(lookups >= 10, qPrintable(QString::number(lookups)));
  QCOMPARE(f.map()->MainArea()->pos(), QPointF(15, 5));
  // Onto the zoom control, which lies over the chart: the drag ends there.
  const QPointF plus = f.chart.zoom->childByName(QStringLiteral("mcPlus"))->getBounds().center();
  f.driver.mouse(QStringLiteral("move"), plus);
  f.driver.wait(32);
  QVERIFY(!f.nav()->IsMove());
  const int atOut = lookups;
  const QPointF pos = f.map()->MainArea()->pos();
  f.driver.mouse(QStringLiteral("move"), c + QPointF(-40, -20));
  f.driver.wait(160);
  QCOMPARE(lookups, atOut);
  QCOMPARE(f.map()->MainArea()->pos(), pos);
  f.driver.mouse(QStringLiteral("up"), c + QPointF(-40, -20));
  // A release ends a drag as well.
  f.driver.mouse(QStringLiteral("down"), c);
  f.driver.mouse(QStringLiteral("up"), c);
  const int atUp = lookups;
  f.driver.wait(160);
  QCOMPARE(lookups, atUp);
  QVERIFY(!f.nav()->IsMove());
}

void NavigationTest::chartStaysInsideTheWindow_data() {
  QTest::addColumn<int>("level");
  QTest::addColumn<bool>("mouse");
  for (int level : {0, 1, 3, 9})
    for (bool mouse : {false, true})
      QTest::addRow("scale %d, %s", level + 1, mouse ? "mouse" : "touch") << level << mouse;
}

void NavigationTest::chartStaysInsideTheWindow() {
  QFETCH(int, level);
  QFETCH(bool, mouse);
  if (mouse)
    Global::setRunMode(Global::PC_MODE);
  ChartFixture f;
  const QString url = f.serve(QStringLiteral("/green.png"), png(64, 64, Qt::green));
  f.configure(LATLONG_ONLY + QStringLiteral("<layer id=\"2\" name=\"base\" active=\"true\">%1</layer>").arg(url));
  // The strip right of the window (x 425 to 480) never shows the chart.
  auto chartInStrip = [&f]() -> int {
    const QImage shot = f.stage.grab(QSize(platform::Stage::WIDTH, platform::Stage::HEIGHT));
    auto green = [&shot](int x, int y) {
      const QColor c = shot.pixelColor(x, y);
      return c.green() > 150 && c.red() < 80 && c.blue() < 80;
    };
    if (!green(200, 150))
      return -1; // the chart is not drawn at all: nothing to compare
    for (int y = 44; y < platform::Stage::HEIGHT; ++y)
      if (green(450, y) || green(430, y))
        return y;
    return 0;
  };
  if (level) {
    f.chart.zoom->ResizeMap(level);
    QCOMPARE(chartInStrip(), 0); // the zoom snapshot
    f.chart.zoom->ShowActualMap();
    f.driver.wait(1000);
  }
  QCOMPARE(f.map()->MainContainerArea()->scaleX(), 1.0 + level);
  QCOMPARE(chartInStrip(), 0);
  // A zoom step at this scale shows the snapshot inside the window as well.
  f.chart.zoom->ResizeMap(level);
  QVERIFY(f.map()->MainAreaBMP()->visibleFlag());
  QCOMPARE(chartInStrip(), 0);
  f.chart.zoom->ShowActualMap();
  f.driver.wait(1000);
  // A press there reaches neither the pan nor the readout.
  const QPointF strip(450, 250);
  f.chart.pointer->setLatitudeText(QString());
  const QPointF before = f.map()->MainArea()->pos();
  if (mouse) {
    f.driver.mouse(QStringLiteral("down"), strip);
    f.driver.mouse(QStringLiteral("move"), strip - QPointF(60, 40));
    f.driver.wait(48);
    QVERIFY(!f.nav()->IsMove());
    f.driver.mouse(QStringLiteral("up"), strip - QPointF(60, 40));
  } else {
    f.driver.touch(0, QStringLiteral("begin"), strip);
    QCOMPARE(f.nav()->touchCount(), 0);
    f.driver.touch(0, QStringLiteral("move"), strip - QPointF(60, 40));
    f.driver.touch(0, QStringLiteral("end"), strip - QPointF(60, 40));
    // Nor does a second finger there join a pan that began on the chart.
    f.driver.touch(0, QStringLiteral("begin"), f.centre());
    f.driver.touch(1, QStringLiteral("begin"), strip);
    QCOMPARE(f.nav()->touchCount(), 1);
    f.driver.touch(1, QStringLiteral("end"), strip);
    f.driver.touch(0, QStringLiteral("end"), f.centre());
    f.chart.pointer->setLatitudeText(QString());
  }
  QCOMPARE(f.map()->MainArea()->pos(), before);
  QVERIFY(f.chart.pointer->LatitudeText().isEmpty());
}

void NavigationTest::switchedOffLayerStaysOffAfterZoom_data() {
  QTest::addColumn<QString>("layer");
  QTest::addColumn<QString>("zoom");
  for (const char *layer : {"latlong", "mapdetaillayer"})
    for (const char *zoom : {"pinch", "plus", "minus"})
      QTest::addRow("%s off, %s", layer, zoom) << QString::fromLatin1(layer) << QString::fromLatin1(zoom);
}

void NavigationTest::switchedOffLayerStaysOffAfterZoom() {
  QFETCH(QString, layer);
  QFETCH(QString, zoom);
  ChartFixture f;
  f.configure(QStringLiteral("<layer id=\"1\" name=\"latlong\" title=\"Grid\" active=\"true\" radiobutton=\"true\" "
                             "selected=\"true\"></layer>"
                             "<layer id=\"2\" name=\"mapdetaillayer\" title=\"Depth\" active=\"true\" "
                             "radiobutton=\"true\" selected=\"true\"></layer>"));
  MapArea *map = f.map();
  const QList<DisplayObject *> grid = {map->GridArea(), map->LatitudeArea(), map->LatitudeArea2(), map->LongitudeArea(),
                                       map->LongitudeArea2()};
  const QList<DisplayObject *> depth = {map->BythymetryArea()};
  const QList<DisplayObject *> off = layer == u"latlong" ? grid : depth;
  const QList<DisplayObject *> on = layer == u"latlong" ? depth : grid;
  if (zoom == u"minus") {
    f.chart.zoom->ResizeMap(2);
    f.chart.zoom->ShowActualMap();
    f.driver.wait(1000);
  }
  // The buttons lie in the layers panel, which slides in first.
  f.chart.displayOptions->show();
  f.driver.wait(DisplayOptions::SLIDE_MS);
  f.driver.tap(f.chart.session.layerManager->getLayerByName(layer)->RadioButtonObject->getBounds().center());
  for (DisplayObject *o : off)
    QVERIFY2(!o->visibleFlag(), qPrintable(o->name()));
  // The panel slides away by itself after the switch.
  f.driver.wait(DisplayOptions::HIDE_DELAY_MS + DisplayOptions::SLIDE_MS);
  QVERIFY(!f.chart.displayOptions->visibleFlag());
  DisplayObject *plus = f.chart.zoom->childByName(QStringLiteral("mcPlus"));
  DisplayObject *minus = f.chart.zoom->childByName(QStringLiteral("mcMinus"));
  if (zoom == u"pinch") {
    const QPointF c = f.centre();
    f.driver.touch(0, QStringLiteral("begin"), c - QPointF(50, 0));
    f.driver.touch(1, QStringLiteral("begin"), c + QPointF(50, 0));
    f.driver.touch(1, QStringLiteral("move"), c + QPointF(150, 0));
    f.driver.touch(1, QStringLiteral("end"), c + QPointF(150, 0));
    f.driver.touch(0, QStringLiteral("end"), c - QPointF(50, 0));
  } else {
    f.driver.tap((zoom == u"plus" ? plus : minus)->getBounds().center());
  }
  QVERIFY(map->MainAreaBMP()->visibleFlag());
  f.driver.wait(1000);
  QCOMPARE(map->MainContainerArea()->scaleX(), 2.0);
  QVERIFY(!map->MainAreaBMP()->visibleFlag() && map->MainArea()->visibleFlag());
  for (DisplayObject *o : off)
    QVERIFY2(!o->visibleFlag(), qPrintable(o->name()));
  for (DisplayObject *o : on)
    QVERIFY2(o->visibleFlag(), qPrintable(o->name()));
  // Switched on again, the layer shows at once.
  // The buttons lie in the layers panel, which slides in first.
  f.chart.displayOptions->show();
  f.driver.wait(DisplayOptions::SLIDE_MS);
  f.driver.tap(f.chart.session.layerManager->getLayerByName(layer)->RadioButtonObject->getBounds().center());
  for (DisplayObject *o : off)
    QVERIFY2(o->visibleFlag(), qPrintable(o->name()));
}

// After each step the window must show what a repaint of all of it shows:
// a change that asked for no repaint, or too small a one, leaves it stale.
void NavigationTest::framesShowWhatAWholeRepaintShows() {
  ChartFixture f;
  f.configure(LATLONG_ONLY + QStringLiteral("<layer id=\"2\" name=\"base\" active=\"true\"></layer>"));
  MapAreaVO *base = f.map()->LayerArray().at(1);
  CountingBitmap *picture = addLayerImage(base, patternPicture());
  QImage red(12, 12, QImage::Format_ARGB32_Premultiplied);
  red.fill(Qt::red);
  auto *marker = new platform::Bitmap(red);
  marker->setPos(30, 20);
  f.map()->HoteByteArea()->addChild(marker);
  f.stage.view()->resize(960, 640);
  f.driver.wait(100);
  QStringList stale;
  auto check = [&](const QString &step) {
    if (!f.driver.windowIsFresh())
      stale << step;
  };
  check(QStringLiteral("first frame"));
  const QPointF c = f.centre();
  f.driver.touch(0, QStringLiteral("begin"), c);
  check(QStringLiteral("press"));
  for (int i = 1; i <= 6; ++i) {
    f.driver.touch(0, QStringLiteral("move"), c + QPointF(i * 7, i * 3));
    check(QStringLiteral("pan move %1").arg(i));
    f.driver.wait(16);
    check(QStringLiteral("tick after pan move %1").arg(i));
  }
  f.driver.touch(0, QStringLiteral("end"), c + QPointF(42, 18));
  check(QStringLiteral("release"));
  f.driver.touch(0, QStringLiteral("begin"), c - QPointF(60, 0));
  f.driver.touch(1, QStringLiteral("begin"), c + QPointF(60, 0));
  for (int i = 1; i <= 4; ++i) {
    f.driver.touch(1, QStringLiteral("move"), c + QPointF(60 + i * 20, 0));
    check(QStringLiteral("pinch step %1").arg(i));
  }
  f.driver.touch(1, QStringLiteral("end"), c + QPointF(140, 0));
  f.driver.touch(0, QStringLiteral("end"), c - QPointF(60, 0));
  check(QStringLiteral("pinch end"));
  f.driver.wait(1000);
  check(QStringLiteral("commit"));
  QVERIFY(refineWhileIdle(f, f.map()->MainArea()));
  check(QStringLiteral("margin drawn"));
  marker->setVisibleFlag(false);
  check(QStringLiteral("marker hidden"));
  f.driver.wait(200);
  check(QStringLiteral("marker hidden, ticks after"));
  base->setVisibleFlag(false);
  f.driver.wait(200);
  check(QStringLiteral("layer switched off"));
  // Smoothed, as the chart shows its layers: tiles drawn apart differ from
  // one pass over the window by a shade here and there.
  picture->setSmoothing(true);
  base->setVisibleFlag(true);
  f.driver.wait(500);
  check(QStringLiteral("layer switched on"));
  // The marker back: the tiles are drawn again one by one on ticks.
  marker->setVisibleFlag(true);
  f.driver.wait(300);
  check(QStringLiteral("marker shown again"));
  // A screenshot of the window's size (drawn at its own scale), then a panel
  // that opens over part of the chart: the frame repaints the panel's part.
  f.stage.grab(f.stage.view()->viewport()->size());
  auto *panel = new DisplayObject(f.root());
  panel->graphics().beginFill(0x2060a0, 1);
  panel->graphics().drawRect(0, 0, 60, 90);
  panel->graphics().endFill();
  panel->setPos(300, 120);
  check(QStringLiteral("a panel opened after a screenshot"));
  panel->hide();
  check(QStringLiteral("the panel closed"));
  QVERIFY2(stale.isEmpty(), qPrintable(stale.join(QStringLiteral(" | "))));
}

void NavigationTest::dragMarkerStaysOnItsPointThroughAZoom_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<int>("level");
  for (const QString &mode : {Global::MOBILE_MODE, Global::PC_MODE})
    for (int level : {3, 9})
      QTest::addRow("%s, to zoom %d", qPrintable(mode.toLatin1()), level + 1) << mode << level;
}

// The marker of the point read stays on that point of the chart when the
// chart zooms away under it, at its size on screen, and a pan afterwards
// carries it along.
void NavigationTest::dragMarkerStaysOnItsPointThroughAZoom() {
  QFETCH(QString, mode);
  QFETCH(int, level);
  Global::setRunMode(mode);
  const bool touch = mode == Global::MOBILE_MODE;
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  // Off the chart's centre, so a zoom about the centre moves the point.
  const QPointF at = f.centre() + QPointF(-12.5, 7.25);
  touch ? f.driver.touch(0, QStringLiteral("begin"), at) : f.driver.mouse(QStringLiteral("down"), at);
  touch ? f.driver.touch(0, QStringLiteral("end"), at) : f.driver.mouse(QStringLiteral("up"), at);
  f.driver.wait(50);
  DisplayObject *marker = f.nav()->dragMarker();
  QVERIFY(marker->isVisible());
  const QPointF point = f.onChart(at);
  // Where the marker stands against the point it marks, on screen.
  const QPointF offset = marker->mapToScene(QPointF(0, 0)) - at;
  const QSizeF size = marker->getBounds().size();
  const QString latitude = f.chart.pointer->LatitudeText();

  f.chart.zoom->ResizeMap(level);
  f.chart.zoom->ShowActualMap();
  f.driver.wait(1500);
  QCOMPARE(f.map()->MainContainerArea()->scaleX(), qreal(level + 1));
  const QPointF now = f.map()->MainArea()->mapToScene(point);
  QVERIFY2(QLineF(now, at).length() > 20, "the zoom moved the point on screen");
  const QPointF shown = marker->mapToScene(QPointF(0, 0)) - offset;
  QVERIFY2(
      QLineF(shown, now).length() < 0.01,
      qPrintable(
          QStringLiteral("marker at %1,%2, point at %3,%4").arg(shown.x()).arg(shown.y()).arg(now.x()).arg(now.y())));
  QVERIFY(qAbs(marker->getBounds().width() - size.width()) < 0.01);
  QVERIFY(qAbs(marker->getBounds().height() - size.height()) < 0.01);
  QCOMPARE(f.chart.pointer->LatitudeText(), latitude);

  // A pan with the mark in view: the mark goes with the chart.
  f.map()->MainArea()->setPos(f.map()->MainArea()->pos() + QPointF(3, -2));
  f.nav()->moveOtherLayer();
  const QPointF panned = f.map()->MainArea()->mapToScene(point);
  QVERIFY(QLineF(marker->mapToScene(QPointF(0, 0)) - offset, panned).length() < 0.01);
}

void NavigationTest::pressOnAControlNeverReachesTheChart_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QString>("tool");
  QTest::addColumn<QString>("first");
  QTest::addColumn<QString>("control");
  for (const QString &mode : {Global::MOBILE_MODE, Global::PC_MODE}) {
    const QByteArray name = mode.toLatin1();
    const char *m = name.constData();
    QTest::addRow("%s: range and bearing's Start", m) << mode << "btnRangeBearing"
                                                      << ""
                                                      << "RangeAndBearing/btnStart";
    QTest::addRow("%s: range and bearing's Boat", m) << mode << "btnRangeBearing"
                                                     << ""
                                                     << "RangeAndBearing/btnBoat";
    QTest::addRow("%s: the route's Start", m) << mode << "btnRoute"
                                              << ""
                                              << "RoutePlaning/btnStart";
    QTest::addRow("%s: zoom in while measuring", m) << mode << "btnRangeBearing"
                                                    << "RangeAndBearing/btnStart"
                                                    << "ZoomMap/mcPlus";
    QTest::addRow("%s: zoom in while routing", m) << mode << "btnRoute"
                                                  << "RoutePlaning/btnStart"
                                                  << "ZoomMap/mcPlus";
  }
}

// A press, drag and release that start on a control over the chart are the
// control's: the chart neither reads, marks nor pans there, and no tool's
// cursor stands on the control, whether the control starts the tool or the
// tool already listens.
void NavigationTest::pressOnAControlNeverReachesTheChart() {
  QFETCH(QString, mode);
  QFETCH(QString, tool);
  QFETCH(QString, first);
  QFETCH(QString, control);
  Global::setRunMode(mode);
  const bool touch = mode == Global::MOBILE_MODE;
  ChartFixture f;
  f.configure(LATLONG_ONLY);
  f.chart.toolsMenu->openTool(tool);
  if (!first.isEmpty())
    QVERIFY(f.driver.tapName(first));
  DisplayObject *button = f.driver.find(control);
  QVERIFY(button && button->isVisible());
  const QPointF at = button->getBounds().center();
  QCOMPARE(f.stage.root()->hitTarget(at), button);
  // The point lies over the chart window, so the chart would take it.
  DisplayObject *window = f.map()->MainContainerArea();
  QVERIFY(window->maskPath().contains(window->mapFromScene(at)));
  auto cursorShown = [&] {
    for (const char *name : {"RangeCursor", "RouteCursor"})
      if (DisplayObject *c = f.driver.find(QString::fromLatin1(name)); c && c->isVisible())
        return QString::fromLatin1(name);
    return QString();
  };
  const QString latitude = f.chart.pointer->LatitudeText();
  const QPointF chartBefore = f.map()->MainArea()->pos();
  if (!touch)
    f.driver.mouse(QStringLiteral("move"), at);
  touch ? f.driver.touch(0, QStringLiteral("begin"), at) : f.driver.mouse(QStringLiteral("down"), at);
  f.driver.wait(50);
  QVERIFY(!f.nav()->dragMarker()->visibleFlag());
  QCOMPARE(f.chart.pointer->LatitudeText(), latitude);
  QCOMPARE(f.nav()->touchCount(), 0);
  QCOMPARE(cursorShown(), QString());
  const QPointF nudge = at + QPointF(2, 1);
  touch ? f.driver.touch(0, QStringLiteral("move"), nudge) : f.driver.mouse(QStringLiteral("move"), nudge);
  f.driver.wait(50);
  QCOMPARE(f.map()->MainArea()->pos(), chartBefore);
  QCOMPARE(cursorShown(), QString());
  touch ? f.driver.touch(0, QStringLiteral("end"), nudge) : f.driver.mouse(QStringLiteral("up"), nudge);
  f.driver.wait(50);
  QCOMPARE(f.map()->MainArea()->pos(), chartBefore);
  QVERIFY(!f.nav()->dragMarker()->visibleFlag());
  QCOMPARE(cursorShown(), QString());
  // Still over the control after it took the tap: the pointer stays the
  // system's, the tool's cursor off it.
  if (!touch) {
    f.driver.mouse(QStringLiteral("move"), at);
    f.driver.wait(50);
    QCOMPARE(cursorShown(), QString());
    QVERIFY(!f.stage.systemPointerHidden());
  }
}

FISHCHART_TEST_MAIN(NavigationTest)
#include "tst_chart_navigation.moc"

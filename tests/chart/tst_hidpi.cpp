#include "ChartFixture.h"

#include "chart/MapHeader.h"
#include "layers/RightMenu.h"

#include "platform/Stage.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

// The chart screen on a screen of a device pixel ratio other than 1. The
// ratio is the platform's own (QT_SCALE_FACTOR, one run of this test per
// ratio, see CMakeLists.txt): the window is W x H window pixels and its
// pictures are W * ratio x H * ratio device pixels.

using namespace charttest;

namespace {
// The ratio this run was started with.
qreal runRatio() {
  bool ok = false;
  const qreal r = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
  return ok && r > 0 ? r : 1.0;
}

void resizeWindow(platform::Stage &stage, const QSize &size) {
  stage.view()->resize(size);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// A layer picture with edges of its own: stripes four pixels wide.
QByteArray stripes() {
  QImage image(128, 96, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixelColor(x, y, (x / 4 + y / 8) % 2 ? QColor(0x10, 0x40, 0x90) : QColor(0xE0, 0xE8, 0xF0));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

struct DpiFixture : ChartFixture {
  explicit DpiFixture(const QSize &window) :
      ChartFixture([window](ChartSession &s) {
        s.stage = platform::Stage::instance();
        resizeWindow(*s.stage, window);
      }) {
    const QString image = serve(QStringLiteral("/stripes.png"), stripes());
    configure(QStringLiteral("<layer id=\"1\" name=\"base\" title=\"Base\" active=\"true\">%1</layer>").arg(image) +
              LATLONG_ONLY);
  }
  QWidget *viewport() const { return stage.view()->viewport(); }
  // A design point as a whole window pixel, and that pixel's exact design point.
  QPoint windowPixel(const QPointF &design) const { return stage.view()->viewportTransform().map(design).toPoint(); }
  QRectF clipOf(const platform::DisplayObject *o) const {
    return o->sceneTransform().mapRect(o->maskPath().boundingRect());
  }
  QPointF designPoint(const QPoint &pixel) const {
    return stage.view()->viewportTransform().inverted().map(QPointF(pixel));
  }
  // The window drawn afresh into a picture of ratio 1 that is ratio times
  // its size: every picture in it made at that size, as on a large screen.
  QImage reference(qreal ratio) const {
    const QSize size = (QSizeF(viewport()->size()) * ratio).toSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    stage.view()->render(&p, QRectF(QPointF(0, 0), QSizeF(size)), viewport()->rect());
    return image;
  }
};

// Pixels of a and b (the same size) inside area of which a channel differs
// by more than a quarter of its range.
int differentPixels(const QImage &a, const QImage &b, const QRect &area) {
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  const QRect inside = area & x.rect();
  int count = 0;
  for (int row = inside.top(); row <= inside.bottom(); ++row) {
    const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
    const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
    for (int col = inside.left(); col <= inside.right(); ++col)
      if (std::abs(qRed(p[col]) - qRed(q[col])) > 64 || std::abs(qGreen(p[col]) - qGreen(q[col])) > 64 ||
          std::abs(qBlue(p[col]) - qBlue(q[col])) > 64)
        ++count;
  }
  return count;
}
} // namespace

class HighDpiTest : public QObject {
  Q_OBJECT
  const qreal ratio = runRatio();
private slots:
  void initTestCase();
  void init() { Global::setRunMode(Global::MOBILE_MODE); }
  void cleanup() { Global::setRunMode(Global::PC_MODE); }
  void picturesAtTheDeviceResolution_data();
  void picturesAtTheDeviceResolution();
  void fingersLandWhereTheyTouch_data();
  void fingersLandWhereTheyTouch();
};

void HighDpiTest::initTestCase() {
  // The platform reports the ratio: the run really draws at it.
  QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), ratio);
}

void HighDpiTest::picturesAtTheDeviceResolution_data() {
  QTest::addColumn<QSize>("window");
  QTest::addColumn<qreal>("zoom"); // the chart's committed scale
  QTest::newRow("3:2, zoom 1") << QSize(720, 480) << 1.0;
  QTest::newRow("20:9, zoom 1") << QSize(800, 360) << 1.0;
  QTest::newRow("20:9, zoom 4") << QSize(800, 360) << 4.0;
  QTest::newRow("4:3, zoom 10") << QSize(640, 480) << 10.0;
}

// The window has ratio times its pixels, its layout in window pixels is the
// one of ratio 1, and what it shows is as sharp as the same screen drawn at
// ratio times the size: the layouts' rasters, the cached pictures (markers,
// labels, grid lines), the zoom control and the chart's tiles are made at the
// device resolution, not made at the window's and stretched (blocky).
void HighDpiTest::picturesAtTheDeviceResolution() {
  QFETCH(QSize, window);
  QFETCH(qreal, zoom);
  DpiFixture f(window);
  QCOMPARE(f.viewport()->size(), window);
  QCOMPARE(f.viewport()->devicePixelRatioF(), ratio);
  const QSizeF design = platform::Stage::designSizeFor(QSizeF(window));
  QCOMPARE(f.stage.designSize(), design);
  // Window pixels per design pixel as at ratio 1: the window filled exactly.
  const qreal fit = window.height() / design.height();
  QVERIFY(std::abs(f.stage.view()->viewportTransform().m11() - fit) < 1e-9);
  if (zoom > 1) {
    f.chart.zoom->ResizeMap(zoom - 1);
    f.chart.zoom->ShowActualMap();
    f.driver.wait(1000);
    QCOMPARE(f.map()->MainContainerArea()->scaleX(), zoom);
  }
  f.driver.wait(100);
  // What the frames drew is what a repaint of the whole window draws.
  QVERIFY(f.driver.windowIsFresh());
  const QImage shown = f.viewport()->grab().toImage();
  QCOMPARE(shown.size(), (QSizeF(window) * ratio).toSize());
  const QImage sharp = f.reference(ratio);
  // Each part on its own: a blocky one is a few per cent of its pixels.
  const QList<QPair<const char *, QRectF>> parts{
      {"the header", f.chart.mapHeader->sceneBoundingRect()},
      {"the right menu", f.chart.rightMenu->sceneBoundingRect()},
      {"the zoom control", f.chart.zoom->sceneBoundingRect()},
      {"the chart window", f.clipOf(f.map()->MainContainerArea())},
      {"the whole window (the legend's buttons, the labels)", f.stage.scene()->sceneRect()}};
  const QTransform toDevice = f.stage.view()->viewportTransform() * QTransform::fromScale(ratio, ratio);
  for (const auto &[name, rect] : parts) {
    const QRect area = toDevice.mapRect(rect).toAlignedRect() & shown.rect();
    QVERIFY2(!area.isEmpty(), name);
    const int differ = differentPixels(shown, sharp, area);
    const qint64 pixels = qint64(area.width()) * area.height();
    QVERIFY2(differ * 1000 <= pixels,
             qPrintable(QStringLiteral("%1: %2 of %3 pixels differ").arg(QLatin1String(name)).arg(differ).arg(pixels)));
  }
  // The chart's tiles are drawn at the window's scale times the ratio.
  const qreal viewScale = f.stage.view()->viewportTransform().m11();
  QVERIFY2(std::abs(f.map()->MainArea()->shownScale() - viewScale * zoom * ratio) < 1e-9,
           qPrintable(QString::number(f.map()->MainArea()->shownScale())));
  // A screenshot of the window is made at the same resolution.
  const QImage shot = f.stage.grab(window, ratio);
  QCOMPARE(shot.size(), shown.size());
  const QImage large = f.stage.grab(shot.size());
  const int differ = differentPixels(shot, large, shot.rect());
  QVERIFY2(differ * 1000 <= shot.width() * shot.height(),
           qPrintable(QStringLiteral("the screenshot: %1 pixels differ").arg(differ)));
}

void HighDpiTest::fingersLandWhereTheyTouch_data() {
  QTest::addColumn<QSize>("window");
  QTest::newRow("3:2") << QSize(720, 480);
  QTest::newRow("20:9") << QSize(800, 360);
}

// Touches come through the platform's own scaling: a pan keeps the chart
// point under the finger, and a pinch's level is its spread in design pixels.
void HighDpiTest::fingersLandWhereTheyTouch() {
  QFETCH(QSize, window);
  DpiFixture f(window);
  f.chart.zoom->ResizeMap(2);
  f.chart.zoom->ShowActualMap();
  f.driver.wait(1000);
  std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
  const QPoint from = f.windowPixel(f.centre() + QPointF(30, 10)), to = f.windowPixel(f.centre() - QPointF(40, 20));
  const QPoint mid = (from + to) / 2;
  const QPointF held = f.onChart(f.designPoint(from));
  QTest::touchEvent(f.viewport(), device.get()).press(0, from);
  f.driver.settle();
  QTest::touchEvent(f.viewport(), device.get()).move(0, mid);
  f.driver.settle();
  QTest::touchEvent(f.viewport(), device.get()).move(0, to);
  f.driver.settle();
  const QPointF under = f.onChart(f.designPoint(to));
  QVERIFY2(QLineF(held, under).length() < 1e-6, qPrintable(QDebug::toString(under)));
  QTest::touchEvent(f.viewport(), device.get()).release(0, to);
  f.driver.wait(100);

  // Two fingers 120 design pixels apart spread to 270: level 1.5 on top of 3.
  const QPointF c = f.centre();
  const QPoint a = f.windowPixel(c - QPointF(60, 0)), b = f.windowPixel(c + QPointF(60, 0));
  const QPoint b2 = f.windowPixel(c + QPointF(210, 0));
  const qreal spread =
      QLineF(f.designPoint(a), f.designPoint(b2)).length() - QLineF(f.designPoint(a), f.designPoint(b)).length();
  QTest::touchEvent(f.viewport(), device.get()).press(0, a);
  f.driver.settle();
  QTest::touchEvent(f.viewport(), device.get()).stationary(0).press(1, b);
  f.driver.settle();
  QTest::touchEvent(f.viewport(), device.get()).stationary(0).move(1, b2);
  f.driver.settle();
  QVERIFY(f.map()->MainAreaBMP()->visibleFlag());
  QVERIFY2(std::abs(f.chart.zoom->Zoom() - (2 + spread / 100)) < 1e-6,
           qPrintable(QString::number(f.chart.zoom->Zoom())));
  QTest::touchEvent(f.viewport(), device.get()).stationary(0).release(1, b2);
  f.driver.settle();
  QTest::touchEvent(f.viewport(), device.get()).release(0, a);
  f.driver.wait(1100);
  QVERIFY(!f.map()->MainAreaBMP()->visibleFlag());
}

FISHCHART_TEST_MAIN(HighDpiTest)
#include "tst_hidpi.moc"

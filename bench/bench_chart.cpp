// Pan, pinch and commit of the chart at tablet resolution, each against a
// baseline drawn in the same run. Prints one line per figure.

#include "TestSupport.h"

#include "chart/ChartBitmapCache.h"
#include "chart/Common.h"
#include "chart/LatLangLabel.h"
#include "chart/ManageLayer.h"
#include "chart/MapArea.h"
#include "chart/MapAreaVO.h"
#include "chart/PointerPosition.h"
#include "chart/ZoomMap.h"

#include "shell/Global.h"

#include "platform/Clock.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTextStream>

#include <algorithm>

namespace {
constexpr QSize WINDOW(1920, 1280);

double p95(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[size_t(std::min<double>(v.size() - 1, v.size() * 0.95))];
}

double rssMb() {
  QFile f(QStringLiteral("/proc/self/status"));
  f.open(QIODevice::ReadOnly);
  for (const QByteArray &line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
  return 0;
}

void line(const char *figure, double measured, double baseline, double target, const char *unit = "ms") {
  QTextStream(stdout) << figure << ": ratio " << QString::number(measured / baseline, 'f', 2) << " (measured "
                      << QString::number(measured, 'f', 3) << ' ' << unit << ", baseline "
                      << QString::number(baseline, 'f', 3) << ' ' << unit << ", target <= " << target << ")\n";
}
} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::initTestEnvironment();
  Global::setRunMode(Global::MOBILE_MODE);
  testing::StageFixture f;
  f.stage.view()->hide();
  QObject session;
  Common::inst = new Common(&session);
  ManageLayer::inst = new ManageLayer(&session);
  auto *screen = new platform::DisplayObject(f.root());
  screen->setPos(-3, 41);
  PointerPosition::inst = new PointerPosition(screen);
  ZoomMap::inst = new ZoomMap(screen);
  MapArea::inst = new MapArea(screen, screen);
  MapArea *map = MapArea::inst;
  map->init();
  QString layers = QStringLiteral("<layer id=\"0\" name=\"latlong\" active=\"true\"></layer>");
  for (int i = 1; i <= 8; ++i)
    layers += QStringLiteral("<layer id=\"%1\" name=\"layer%1\" active=\"true\"></layer>").arg(i);
  QDomDocument doc;
  doc.setContent(QStringLiteral("<root><map><startlat>N.32.30</startlat><endlat>N.34.00</endlat><startlong>W.117.00"
                                "</startlong><endlong>W.119.20</endlong><layers>%1</layers></map></root>")
                     .arg(layers));
  map->configureMapArea(doc);
  f.driver.wait(100);
  // Eight layer images at their own resolution, stretched by transform.
  double decodedMb = 0;
  for (int i = 1; i <= 8; ++i) {
    QImage image(2048, 1448, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor::fromHsv(i * 40, 120, 220, i == 1 ? 255 : 60));
    for (int k = 0; k < 40; ++k)
      p.fillRect(k * 51, (k * 37) % 1400, 40, 40, QColor::fromHsv(k * 9, 200, 200));
    p.end();
    decodedMb += image.sizeInBytes() / 1048576.0;
    auto *b = new platform::Bitmap(image);
    b->setScaleX(425.0 / 2048), b->setScaleY(Common::inst->AreaHeight() / 1448);
    map->LayerArray().at(i)->addChild(b);
    b->setPos(-212.5, -Common::inst->AreaHeight() / 2);
  }
  for (int k = 0; k < 100; ++k) {
    auto *marker = new platform::DisplayObject(map->HoteByteArea());
    marker->graphics().beginFill(0xD7263D);
    marker->graphics().drawCircle(0, 0, 3);
    marker->setPos(-200 + (k * 37) % 400, -130 + (k * 53) % 260);
    marker->setCacheAsBitmap(true);
  }

  QImage target(WINDOW, QImage::Format_ARGB32_Premultiplied);
  auto frame = [&] {
    QPainter p(&target);
    f.stage.scene()->render(&p, QRectF(QPointF(0, 0), WINDOW), f.stage.scene()->sceneRect());
  };
  QPixmap full(WINDOW);
  full.fill(Qt::darkCyan);
  auto blit = [&](qreal scale) {
    QPainter p(&target);
    p.scale(scale, scale);
    p.drawPixmap(0, 0, full);
  };
  auto timeIt = [](auto fn, int n) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) {
      QElapsedTimer t;
      t.start();
      fn();
      v.push_back(t.nsecsElapsed() / 1e6);
    }
    return v;
  };
  double baseBlit = p95(timeIt([&] { blit(1); }, 60));
  double baseScaled = p95(timeIt([&] { blit(1.25); }, 30));
  double commitMax = 0;
  for (int level : {0, 3, 9}) {
    if (level) {
      ZoomMap::inst->ResizeMap(level);
      ZoomMap::inst->ShowActualMap();
      QElapsedTimer t;
      t.start();
      platform::Clock::instance().advance(1000);
      frame();
      commitMax = std::max(commitMax, t.nsecsElapsed() / 1e6);
    } else {
      frame();
    }
    QPointF c(212, 182);
    f.driver.touch(0, QStringLiteral("begin"), c);
    int i = 0;
    std::vector<double> v = timeIt(
        [&] {
          ++i;
          f.driver.touch(0, QStringLiteral("move"), c + QPointF((i % 60) * 2 - 60, (i % 40) - 20));
          frame();
        },
        120);
    f.driver.touch(0, QStringLiteral("end"), c);
    QByteArray name = "pan frame p95 at scale " + QByteArray::number(level + 1);
    line(name.constData(), p95(v), baseBlit, 2.0);
  }
  // Back to scale 1, then one pinch: the snapshot, then steps on it.
  ZoomMap::inst->ResizeMap(0);
  ZoomMap::inst->ShowActualMap();
  platform::Clock::instance().advance(1000);
  frame();
  QElapsedTimer snap;
  snap.start();
  ZoomMap::inst->ResizeMap(0.5);
  frame();
  double snapshot = snap.nsecsElapsed() / 1e6;
  int s = 0;
  std::vector<double> steps = timeIt(
      [&] {
        ZoomMap::inst->ResizeMap(0.5 + (++s % 20) * 0.1);
        frame();
      },
      60);
  line("pinch step p95", p95(steps), baseScaled, 1.5);
  line("pinch snapshot (first step, in full-window frames)", snapshot, baseBlit, 1.5);
  QTextStream(stdout) << "commit (redraw at the new scale) max: " << QString::number(commitMax, 'f', 1)
                      << " ms, target <= 100 ms, ratio " << QString::number(commitMax / 100, 'f', 2)
                      << " of the target\n";
  double peak = rssMb();
  QTextStream(stdout) << "peak memory: ratio " << QString::number(peak / (decodedMb + 80), 'f', 2) << " (measured "
                      << QString::number(peak, 'f', 1) << " MB, target <= decoded "
                      << QString::number(decodedMb, 'f', 1) << " MB + 80 MB)\n";
  QTextStream(stdout) << "chart load: not measured yet (needs the served 8-layer region)\n";
  delete screen;
  return 0;
}

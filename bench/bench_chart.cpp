// Speed and memory of the chart at tablet resolution, each figure against a
// baseline measured in the same run. Prints one line per figure with its
// ratio, the measured value and the target.
//
// A frame is what the window does for one touch move: the move's handling
// (delivered to the view as a touch event) and the repaint of the whole
// window. Time outside the frame (settling the event loop, virtual time)
// is not counted.

#include "TestHttpServer.h"
#include "TestSupport.h"

#include "app/ChartScreen.h"
#include "app/SessionOverlays.h"
#include "catchlog/CatchLog.h"
#include "chart/ChartBitmapCache.h"
#include "chart/Common.h"
#include "chart/ManageLayer.h"
#include "chart/MapArea.h"
#include "chart/MapAreaVO.h"
#include "chart/ZoomMap.h"
#include "layers/Temperature.h"
#include "layers/TemperaturePalette.h"
#include "overlays/BuoysLocation.h"
#include "overlays/BythemetryLocation.h"
#include "overlays/HotByteLocation.h"
#include "reports/HoteByteReport.h"
#include "services/AnimationDataRequest.h"
#include "services/ManageFile.h"

#include "shell/Global.h"
#include "shell/LibraryMethod.h"
#include "shell/LoadLibrary.h"

#include "platform/AppSettings.h"
#include "platform/Clock.h"
#include "platform/HeapPolicy.h"
#include "platform/Stage.h"

#include <QBackingStore>
#include <QBuffer>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPointingDevice>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QThreadPool>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {
constexpr QSize WINDOW(1920, 1280);
// A 20:9 phone's window: the same figures against its own full blit.
constexpr QSize WIDE(2400, 1080);
constexpr QSize LAYER(2048, 1448);
constexpr int LAYERS = 6;
constexpr int MARKERS = 100;

double percentile95(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[size_t(std::min<double>(double(v.size() - 1), std::ceil(v.size() * 0.95) - 1))];
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double procStatusMb(const char *key) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray &line : f.readAll().split('\n'))
    if (line.startsWith(key))
      return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024;
  return 0;
}

QTextStream &out() {
  static QTextStream s(stdout);
  return s;
}

void ratioLine(const QString &figure, double measured, double baseline, double target, const QString &unit,
               int decimals = 2) {
  out() << figure << ": ratio " << QString::number(measured / baseline, 'f', decimals) << " (measured "
        << QString::number(measured, 'f', 3) << ' ' << unit << ", baseline " << QString::number(baseline, 'f', 3) << ' '
        << unit << ", target <= " << target << ")" << Qt::endl;
}

// A layer picture with the structure of a satellite layer: smooth fields,
// coast-like edges and noise, so that PNG compression and decoding cost what
// they do for real layers. Layer 1 is the opaque base map; the others have
// transparent parts (land, clouds).
QByteArray layerPng(int index) {
  QImage image(LAYER, index == 1 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
  QRandomGenerator rng(quint32(index * 7919));
  for (int y = 0; y < image.height(); ++y) {
    QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      double v = std::sin(x * 0.004 * index + y * 0.003) + std::cos(y * 0.005 - x * 0.002 * index);
      int hue = int((v + 2) * 80 + index * 30) % 360;
      QColor c = QColor::fromHsv(hue, 160 + int(rng.bounded(40)), 150 + int(rng.bounded(60)));
      int alpha = 255;
      if (index > 1)
        alpha = (x + y * 2 + index * 300) % 1400 < 500 ? 0 : 110;
      line[x] = qRgba(c.red(), c.green(), c.blue(), alpha);
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Touch input straight to the view, as the platform delivers it.
class Finger {
public:
  explicit Finger(QGraphicsView *view) :
      m_view(view), m_device(QStringLiteral("bench touchscreen"), 2000, QInputDevice::DeviceType::TouchScreen,
                             QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 10, 0) {}
  void send(int id, QEventPoint::State state, const QPointF &design) {
    QPointF local = m_view->viewportTransform().map(design);
    QPointF global = m_view->viewport()->mapToGlobal(local);
    QEvent::Type type = state == QEventPoint::Pressed    ? (m_down == 0 ? QEvent::TouchBegin : QEvent::TouchUpdate)
                        : state == QEventPoint::Released ? (m_down <= 1 ? QEvent::TouchEnd : QEvent::TouchUpdate)
                                                         : QEvent::TouchUpdate;
    QTouchEvent event(type, &m_device, Qt::NoModifier, QList<QEventPoint>{QEventPoint(id, state, local, global)});
    QCoreApplication::sendEvent(m_view->viewport(), &event);
    if (state == QEventPoint::Pressed)
      ++m_down;
    else if (state == QEventPoint::Released)
      m_down = std::max(0, m_down - 1);
  }

private:
  QGraphicsView *m_view;
  QPointingDevice m_device;
  int m_down = 0;
};

struct ChartScreenFixture {
  platform::DisplayObject *screen = nullptr;
  QObject session;
  ChartScreenContext context;
  ChartScreenFixture(platform::DisplayObject *root) {
    ManageFile::inst = new ManageFile(&session);
    LibraryMethod::inst = new LibraryMethod(&session);
    LoadLibrary icons;
    screen = new platform::DisplayObject(root);
    screen->setName(QStringLiteral("BackGroundUI"));
    screen->setPos(-3, 41);
    ChartSession objects;
    objects.common = new Common(&session);
    objects.layerManager = new ManageLayer(&session);
    objects.legend = new Temperature(&session);
    objects.animationData = new AnimationDataRequest(&session);
    objects.catchLog = new CatchLog(ManageFile::inst, QString(), &session);
    // As the app builds it: the panels keep to their edges in a window of
    // another shape.
    objects.stage = platform::Stage::instance();
    makeSessionOverlays(objects, &session);
    context = ChartScreen::build(screen, objects);
  }
  ~ChartScreenFixture() {
    ChartScreen::clear();
    delete screen;
  }
};

// The overlays' sections: numbered hot-bite markers spread over the chart,
// buoys and depth labels, as the map-data request hands them out.
QDomDocument overlayDocument() {
  QString bites, buoys, labels;
  const QStringList icons = {"Day1", "Day2", "Day3", "Day45"};
  auto text = [](int degrees, int minutes) {
    return QStringLiteral("%1.%2").arg(degrees).arg(minutes, 2, 10, QChar(u'0'));
  };
  for (int k = 0; k < MARKERS; ++k) {
    const int lat = 32 * 60 + 32 + (k * 53) % 86, lon = 117 * 60 + 2 + (k * 37) % 136;
    bites += QStringLiteral("<item label=\"%1\" species=\"Yellowtail\" category=\"Pelagics\" latitude=\"N.%2\" "
                            "longitude=\"W.%3\" icon=\"%4\" date=\"06/15/2025\">Steady pick on live bait.</item>")
                 .arg(k + 1)
                 .arg(text(lat / 60, lat % 60), text(lon / 60, lon % 60), icons[k % 4]);
  }
  for (int k = 0; k < 7; ++k)
    buoys += QStringLiteral("<item number=\"%1\" label=\"B%1\" latitude=\"N.33.%2\" longitude=\"W.118.%2\" "
                            "icon=\"YellowRound\"><tooltip>Buoy</tooltip><report>Report</report>"
                            "<link>https://example.org/</link></item>")
                 .arg(k + 1)
                 .arg(5 + k * 7, 2, 10, QChar(u'0'));
  for (int k = 0; k < 12; ++k)
    labels += QStringLiteral("<item name=\"Bank %1\" latitude=\"N.%2\" longitude=\"W.%3\" font=\"16\"/>")
                  .arg(k)
                  .arg(text(32 + (k % 2), 35 + k * 2), text(117 + (k % 2), 10 + k * 4));
  QDomDocument doc;
  doc.setContent(QStringLiteral("<root><hotbytes>%1</hotbytes><buoys>%2</buoys><bathymetry>%3</bathymetry></root>")
                     .arg(bites, buoys, labels));
  return doc;
}

QDomDocument mapDocument(const QStringList &urls) {
  QString layers = QStringLiteral("<layer id=\"0\" name=\"latlong\" active=\"true\"></layer>");
  for (int i = 0; i < urls.size(); ++i)
    layers += QStringLiteral("<layer id=\"%1\" name=\"layer%1\" active=\"true\">%2</layer>").arg(i + 1).arg(urls[i]);
  QDomDocument doc;
  doc.setContent(QStringLiteral("<root><map><width>2048</width><height>1448</height><startlat>N.32.30</startlat>"
                                "<endlat>N.34.00</endlat><startlong>W.117.00</startlong><endlong>W.119.20</endlong>"
                                "<layers>%1</layers></map></root>")
                     .arg(layers));
  return doc;
}
// Loads the region into the chart screen just built; the time it took, in ms.
double loadRegion(MapArea &map, const QStringList &urls) {
  QEventLoop loop;
  QObject::connect(&map, &MapArea::completed, &loop, &QEventLoop::quit);
  QElapsedTimer t;
  t.start();
  map.configureMapArea(mapDocument(urls));
  if (!map.isComplete())
    loop.exec();
  return t.nsecsElapsed() / 1e6;
}

// Loads the region while the screen keeps drawing, a frame (a frame tick on
// the clock and a repaint) every 16.667 ms as the window would; the longest
// time between two frames, in ms, from the start of the load to half a
// second after its end (the frames that show the completed chart).
double loadRegionDrawing(MapArea &map, const QStringList &urls, QGraphicsView *view, double *longestFrame) {
  constexpr double PERIOD = 1000.0 / 60;
  QElapsedTimer t;
  t.start();
  double lastFrame = 0, longest = 0;
  qint64 virtualMs = 0;
  int frames = 0;
  auto drawFrame = [&] {
    const double now = t.nsecsElapsed() / 1e6, previous = lastFrame;
    longest = std::max(longest, now - lastFrame);
    lastFrame = now;
    ++frames;
    const qint64 due = std::llround(frames * PERIOD);
    platform::Clock::instance().advance(due - virtualMs);
    virtualMs = due;
    view->viewport()->repaint();
    *longestFrame = std::max(*longestFrame, t.nsecsElapsed() / 1e6 - now);
    if (qEnvironmentVariableIsSet("BENCH_LOAD_TRACE"))
      QTextStream(stderr) << "frame at " << now << " gap " << (now - previous) << " took "
                          << (t.nsecsElapsed() / 1e6 - now) << " complete " << map.isComplete() << " flattened "
                          << map.MainArea()->flattenedPixels() << Qt::endl;
  };
  map.configureMapArea(mapDocument(urls));
  double completedAt = -1;
  while (completedAt < 0 || t.nsecsElapsed() / 1e6 < completedAt + 500) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (completedAt < 0 && map.isComplete())
      completedAt = t.nsecsElapsed() / 1e6;
    if (t.nsecsElapsed() / 1e6 - lastFrame >= PERIOD)
      drawFrame();
    else
      QThread::usleep(200);
    if (t.elapsed() > 120000)
      break;
  }
  return std::max(longest, t.nsecsElapsed() / 1e6 - lastFrame);
}

// Cores this process may run on (taskset limits them).
int allowedCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0)
    return QThread::idealThreadCount();
  return CPU_COUNT(&set);
}

// Share of values above limit.
double shareOver(const std::vector<double> &v, double limit) {
  return v.empty() ? 0 : double(std::count_if(v.begin(), v.end(), [limit](double x) { return x > limit; })) / v.size();
}
} // namespace

// Its own function, so a profiler can collect these repaints alone
// (valgrind --tool=callgrind --toggle-collect='repaintForProfiler*').
[[gnu::noinline]] void repaintForProfiler(QWidget *viewport, int n) {
  for (int i = 0; i < n; ++i)
    viewport->repaint();
}

int main(int argc, char **argv) {
  // As the app starts.
  platform::HeapPolicy::returnLargeBlocks();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication::setAttribute(Qt::AA_SynthesizeMouseForUnhandledTouchEvents, false);
  QApplication::setAttribute(Qt::AA_SynthesizeTouchForUnhandledMouseEvents, false);
  QApplication app(argc, argv);
  testing::initTestEnvironment();
  QLoggingCategory::setFilterRules(QStringLiteral("fishchart.*=false"));
  Global::setRunMode(Global::MOBILE_MODE);
  Global::OfflineMode = false;
  QTemporaryDir store;
  platform::AppSettings::setStoreRoot(store.path());
  // The memory figure comes from a process of its own that only opens the
  // region, zooms and pans, served by this one: no baseline or earlier chart
  // leaves its heap behind in it, and the served bytes are not in it.
  const bool memoryOnly = argc > 1 && qstrcmp(argv[1], "--memory-session") == 0;

  // The served region: six layer pictures of 2048 x 1448.
  std::unique_ptr<testhttp::Server> server;
  QStringList urls;
  qint64 servedBytes = 0;
  QByteArray basePng;
  if (memoryOnly)
    for (int i = 2; i < argc; ++i)
      urls << QString::fromLocal8Bit(argv[i]);
  else
    server = std::make_unique<testhttp::Server>();
  for (int i = 1; i <= LAYERS && !memoryOnly; ++i) {
    QByteArray png = layerPng(i);
    if (i == 1)
      basePng = png;
    servedBytes += png.size();
    QString path = QStringLiteral("/layers/L%1.png").arg(i);
    server->route(path, testhttp::Route(png).type("image/png"));
    urls << server->urlText(path);
  }

  // BENCH_MEMORY_TOOL="heaptrack -o FILE" (or valgrind --tool=massif ...):
  // only the memory session, run under that tool, for where its heap goes.
  if (!memoryOnly && qEnvironmentVariableIsSet("BENCH_MEMORY_TOOL")) {
    QStringList tool = QProcess::splitCommand(qEnvironmentVariable("BENCH_MEMORY_TOOL"));
    QProcess session;
    session.setProcessChannelMode(QProcess::ForwardedChannels);
    session.start(tool.takeFirst(),
                  tool + QStringList{QCoreApplication::applicationFilePath(), QStringLiteral("--memory-session")} +
                      urls);
    session.waitForFinished(-1);
    return session.exitCode();
  }
  // Chart load against the fastest load the machine allows: every picture
  // asked for at once, each decoded on the pool (all cores) as it arrives.
  std::vector<double> baseLoads;
  double decodedMb = 0;
  if (!memoryOnly) {
    QNetworkAccessManager nam;
    for (int run = 0; run < 3; ++run) {
      QElapsedTimer t;
      t.start();
      std::atomic<qint64> decodedBytes{0};
      int left = int(urls.size());
      QEventLoop loop;
      for (const QString &u : std::as_const(urls)) {
        QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(u)));
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
          QThreadPool::globalInstance()->start([&, bytes = reply->readAll()] {
            QImage image;
            image.loadFromData(bytes);
            decodedBytes += image.sizeInBytes();
            QMetaObject::invokeMethod(&loop, [&] {
              if (--left == 0)
                loop.quit();
            });
          });
          reply->deleteLater();
        });
      }
      loop.exec();
      decodedMb = double(decodedBytes) / 1048576.0;
      baseLoads.push_back(t.nsecsElapsed() / 1e6);
    }
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  if (!memoryOnly)
    out() << "cores available: " << allowedCores() << " (taskset -c 0 runs on one, as a slow phone would)" << Qt::endl;
  testing::StageFixture f;
  QGraphicsView *view = f.stage.view();
  view->resize(WINDOW);
  f.driver.settle();
  std::vector<double> loads;
  for (int run = 0; run < (memoryOnly ? 0 : 2); ++run) {
    ChartScreenFixture chart(f.root());
    loads.push_back(loadRegion(*chart.context.map, urls));
    f.driver.settle();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  double loadGap = 0, loadFrame = 0;
  if (!memoryOnly) {
    ChartScreenFixture chart(f.root());
    loadGap = loadRegionDrawing(*chart.context.map, urls, view, &loadFrame);
    f.driver.settle();
  }
  // BENCH_LOAD=1: the load figures alone.
  if (qEnvironmentVariableIsSet("BENCH_LOAD")) {
    QTextStream(stderr) << "load median " << median(loads) << " ms (sequential fetch and decode " << median(baseLoads)
                        << " ms), longest gap " << loadGap << " ms, longest frame " << loadFrame << " ms" << Qt::endl;
    return 0;
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // The session whose frames are measured.
  ChartScreenFixture chart(f.root());
  loads.push_back(loadRegion(*chart.context.map, urls));
  MapArea *map = chart.context.map;
  const QPointF loadedAt = map->MainArea()->pos();
  const QDomDocument overlays = overlayDocument();
  const ChartSession &session = chart.context.session;
  session.hotBites->Data = overlays.documentElement().firstChildElement(QStringLiteral("hotbytes"));
  session.hotBites->init();
  session.buoys->Data = overlays.documentElement().firstChildElement(QStringLiteral("buoys"));
  session.buoys->init();
  session.depths->Data = overlays.documentElement().firstChildElement(QStringLiteral("bathymetry"));
  session.depths->init();
  double layerMb = 0;
  for (MapAreaVO *record : map->LayerArray())
    for (platform::DisplayObject *c : record->children())
      if (auto *b = qobject_cast<platform::Bitmap *>(c))
        layerMb += b->image().sizeInBytes() / 1048576.0;

  // A whole-window repaint, for the idle breakdowns; a frame paints what the
  // view has to update after the event, as the event loop would.
  auto repaint = [&] { view->viewport()->repaint(); };
  auto present = [] {
    // The scene's change notice, then the repaint it asks for.
    for (int i = 0; i < 3; ++i)
      QCoreApplication::sendPostedEvents();
  };
  repaint();
  f.driver.settle();

  // Baselines: one full-window picture drawn into a window-sized image
  // (not in the memory session: they are the bench's, not the chart's).
  QImage windowImage(memoryOnly ? QSize(1, 1) : WINDOW, QImage::Format_RGB32);
  if (auto *bs = view->viewport()->backingStore())
    if (auto *img = dynamic_cast<QImage *>(bs->paintDevice()))
      windowImage = QImage(windowImage.size(), img->format());
  // A full-window picture of the base layer, opaque like the window.
  QPixmap full(windowImage.size());
  full.fill(Qt::darkCyan);
  if (!basePng.isEmpty())
    full = QPixmap::fromImage(
        QImage::fromData(basePng).scaled(WINDOW, Qt::IgnoreAspectRatio).convertToFormat(QImage::Format_RGB32));

  Finger finger(view);
  // Baselines drawn right before each frame, so both see the same machine
  // load (other processes share it).
  std::vector<double> blits, scaledBlits;
  // The handling of each frame's touch event alone (the rest is the repaint).
  std::vector<double> handled;
  auto frame = [&](int id, QEventPoint::State state, const QPointF &at) {
    {
      QElapsedTimer b;
      b.start();
      QPainter p(&windowImage);
      p.drawPixmap(0, 0, full);
      p.end();
      blits.push_back(b.nsecsElapsed() / 1e6);
    }
    QElapsedTimer t;
    t.start();
    finger.send(id, state, at);
    handled.push_back(t.nsecsElapsed() / 1e6);
    present();
    double ms = t.nsecsElapsed() / 1e6;
    f.driver.settle();
    return ms;
  };
  auto commit = [&](qreal level) {
    chart.context.zoom->ResizeMap(level);
    chart.context.zoom->ShowActualMap();
    repaint();
    f.driver.settle();
    platform::Clock::instance().advance(999);
    QElapsedTimer t;
    t.start();
    platform::Clock::instance().advance(1);
    present();
    double ms = t.nsecsElapsed() / 1e6;
    if (qEnvironmentVariableIsSet("BENCH_COMMITS"))
      QTextStream(stderr) << "commit to level " << level << ": " << ms << " ms" << Qt::endl;
    f.driver.settle();
    return ms;
  };
  // A touch move arrives once a frame: the frame tick between two moves
  // (the chart drawing ahead of the pan) is timed apart from the frames.
  std::vector<double> ticks;
  auto tick = [&] {
    QElapsedTimer t;
    t.start();
    platform::Clock::instance().advance(platform::Clock::FRAME_INTERVAL_MS);
    present();
    ticks.push_back(t.nsecsElapsed() / 1e6);
    f.driver.settle();
  };
  // A stroke that begins on a marker opens its card instead of panning:
  // strokes begin beside the markers, moved down by a few pixels at a time,
  // and where a column is full of them, in the next column to one side.
  auto freeStroke = [&](QPointF &from, QPointF &to) {
    const QPointF start = from, end = to;
    for (int column = 0; column < 9; ++column) {
      QPointF shift(((column + 1) / 2) * (column % 2 ? 16 : -16), 0);
      for (int k = 0; k < 40; ++k) {
        platform::DisplayObject *hit = f.stage.root()->hitTarget(start + shift);
        if (!hit || (!map->HoteByteArea()->containsObject(hit) && !map->BuoysArea()->containsObject(hit))) {
          from = start + shift;
          to = end + shift;
          return;
        }
        shift += QPointF(0, start.y() > 160 ? -4 : 4);
      }
    }
  };
  // Pan frames, and those of them that moved the chart (at its pan limit a
  // move only updates the readout, a cheaper frame).
  int movingFrames = 0;
  auto panFrame = [&](const QPointF &at) {
    const QPointF before = map->MainArea()->pos();
    const double ms = frame(0, QEventPoint::Updated, at);
    movingFrames += map->MainArea()->pos() != before;
    return ms;
  };
  // Drags from one corner of the window to the other, alternately.
  auto drags = [&](int count) {
    std::vector<double> v;
    const QPointF a(400, 300), b(30, 60);
    for (int d = 0; d < count; ++d) {
      QPointF from = d % 2 ? b : a, to = d % 2 ? a : b;
      freeStroke(from, to);
      frame(0, QEventPoint::Pressed, from);
      for (int i = 1; i <= 40; ++i) {
        v.push_back(panFrame(from + (to - from) * (i / 40.0)));
        tick();
      }
      frame(0, QEventPoint::Released, to);
    }
    return v;
  };
  // Strokes the same way, as a user crosses a zoomed chart.
  auto sameWay = [&](int strokes, bool back) {
    std::vector<double> v;
    const QPointF a(400, 300), b(30, 60);
    QPointF from, to;
    for (int s = 0; s < strokes; ++s) {
      from = back ? b : a, to = back ? a : b;
      freeStroke(from, to);
      frame(0, QEventPoint::Pressed, from);
      for (int i = 1; i <= 40; ++i) {
        v.push_back(panFrame(from + (to - from) * (i / 40.0)));
        tick();
      }
      frame(0, QEventPoint::Released, to);
    }
    return v;
  };

  // Real time between frames, with the event loop turning (results of work
  // off the thread arrive as they would), until due (ms since start).
  auto waitUntil = [&](const QElapsedTimer &since, double due) {
    while (since.nsecsElapsed() / 1e6 < due) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      QThread::usleep(100);
    }
  };
  // Where the chart proper lies with its centre in the window's: as loaded,
  // before any pan.
  const QPointF centred = loadedAt;
  // Brings the chart's centre to the window's with a stroke, at the scale
  // it is committed at.
  auto centreChart = [&] {
    const qreal s = map->MainContainerArea()->scaleX();
    QPointF from(215, 182), to = from + (centred - map->MainArea()->pos()) * s;
    freeStroke(from, to);
    frame(0, QEventPoint::Pressed, from);
    for (int i = 1; i <= 20; ++i)
      frame(0, QEventPoint::Updated, from + (to - from) * (i / 20.0));
    frame(0, QEventPoint::Released, to);
    for (int i = 0; i < 30; ++i)
      tick();
  };
  // A drag driven by time, as a finger moves: one move every 16.667 ms
  // whether or not the last was handled, from (1440, 880) of the window to
  // (480, 400) in 80 moves and back, twice, begun with the chart's centre in
  // the window's so that every move pans. A move's work is all the screen's
  // thread does for it: its handling, the frame ticks due and the repaint.
  struct Timed {
    std::vector<double> work, gaps;
    int moved = 0;
    std::vector<double> blits; // a full-window blit drawn right before each move
    int gridLines = 0;         // shown during the drag
  };
  auto timedDrag = [&] {
    constexpr double PERIOD = 1000.0 / 60;
    constexpr int MOVES = 80;
    Timed r;
    centreChart();
    for (platform::DisplayObject *grid : map->GridArea()->children())
      if (grid->isVisible())
        r.gridLines += grid->numChildren();
    // In another window, the same points in proportion to its size.
    const QTransform toDesign = view->viewportTransform().inverted();
    const QSizeF w = view->viewport()->size();
    QPointF a = toDesign.map(QPointF(w.width() * 0.75, w.height() * 0.6875)),
            b = toDesign.map(QPointF(w.width() * 0.25, w.height() * 0.3125));
    freeStroke(a, b);
    frame(0, QEventPoint::Pressed, a);
    QElapsedTimer clock;
    clock.start();
    qint64 virtualMs = 0;
    double lastFinished = 0;
    int n = 0;
    for (int pass = 0; pass < 4; ++pass) {
      const QPointF from = pass % 2 ? b : a, to = pass % 2 ? a : b;
      for (int i = 1; i <= MOVES; ++i) {
        ++n;
        waitUntil(clock, n * PERIOD);
        {
          // The baseline right before the move, as for the other frames.
          QElapsedTimer b;
          b.start();
          QPainter p(&windowImage);
          p.drawPixmap(0, 0, full);
          p.end();
          r.blits.push_back(b.nsecsElapsed() / 1e6);
        }
        const QPointF before = map->MainArea()->pos();
        QElapsedTimer t;
        t.start();
        finger.send(0, QEventPoint::Updated, from + (to - from) * (double(i) / MOVES));
        const qint64 due = std::llround(n * PERIOD);
        platform::Clock::instance().advance(due - virtualMs);
        virtualMs = due;
        present();
        r.work.push_back(t.nsecsElapsed() / 1e6);
        const double finished = clock.nsecsElapsed() / 1e6;
        if (n > 1)
          r.gaps.push_back(finished - lastFinished);
        lastFinished = finished;
        r.moved += map->MainArea()->pos() != before;
      }
    }
    frame(0, QEventPoint::Released, a);
    return r;
  };
  // A run whose drag did not pan on every move measured something else.
  bool dragFailed = false;
  auto timedLines = [&](const QString &where, const Timed &r) {
    const bool oneCore = allowedCores() == 1;
    const std::vector<double> &v = r.work;
    out() << "time-driven drag " << where << ": " << r.moved << " of " << v.size() << " moves moved the chart"
          << (r.moved == int(v.size()) ? "" : " (FAILED: every move must pan)") << Qt::endl;
    dragFailed = dragFailed || r.moved != int(v.size());
    out() << "time-driven drag " << where
          << ", moves over 16.7 ms: " << QString::number(shareOver(v, 1000.0 / 60) * 100, 'f', 1) << " % of "
          << v.size() << " (target 0 %)" << Qt::endl;
    out() << "time-driven drag " << where
          << ", moves over 8.3 ms: " << QString::number(shareOver(v, 1000.0 / 120) * 100, 'f', 1) << " % of "
          << v.size() << " (target " << (oneCore ? "<= 1 %" : "0 %") << ")" << Qt::endl;
    const double worst = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    ratioLine(QStringLiteral("time-driven drag %1, work per move p95 (in full-window blits)").arg(where),
              percentile95(v), percentile95(r.blits), 2.5, QStringLiteral("ms"));
    out() << "time-driven drag " << where << ", worst move " << QString::number(worst, 'f', 2) << " ms (no target)"
          << Qt::endl;
    const double worstGap = r.gaps.empty() ? 0 : *std::max_element(r.gaps.begin(), r.gaps.end());
    out() << "time-driven drag " << where << ", gap between finished frames p95 "
          << QString::number(percentile95(r.gaps), 'f', 2) << " ms, worst " << QString::number(worstGap, 'f', 2)
          << " ms (a move every 16.67 ms)" << Qt::endl;
  };

  double commitMax = 0;
  if (memoryOnly) {
    // BENCH_MEMORY_TRACE=1: the resident and peak sizes after each step.
    auto trace = [&](const char *step) {
      if (qEnvironmentVariableIsSet("BENCH_MEMORY_TRACE"))
        QTextStream(stderr) << "memory " << step << ": resident " << procStatusMb("VmRSS:") << " MB, peak "
                            << procStatusMb("VmHWM:") << " MB, the chart's pictures "
                            << map->MainArea()->cachedBytes() / 1048576.0 << " MB" << Qt::endl;
    };
    trace("loaded");
    commit(9);
    trace("at scale 10");
    sameWay(12, false);
    trace("panned one way");
    sameWay(24, true);
    trace("panned back");
    sameWay(12, false);
    trace("panned again");
    out() << "MEMORY " << procStatusMb("VmHWM:") << ' ' << layerMb << Qt::endl;
    return 0;
  }
  // BENCH_PROFILE=N: N idle repaints and nothing else, for a profiler.
  if (int n = qEnvironmentVariableIntValue("BENCH_PROFILE"); n > 0) {
    // BENCH_LEVEL=LEVEL: at that committed zoom level (0 is scale 1).
    if (int level = qEnvironmentVariableIntValue("BENCH_LEVEL"); level > 0)
      commit(level);
    QTextStream(stderr) << "profile: repainting" << Qt::endl;
    repaintForProfiler(view->viewport(), n);
    return 0;
  }
  // BENCH_PAN=LEVEL: strokes with the overlays on at that committed zoom
  // level (0 is scale 1) and nothing else, for a profiler.
  if (qEnvironmentVariableIsSet("BENCH_PAN")) {
    if (int level = qEnvironmentVariableIntValue("BENCH_PAN"); level > 0)
      commit(level);
    const QPointF from = map->MainArea()->pos();
    const int composedBefore = map->MainArea()->flattenCount();
    const std::vector<double> v = sameWay(6, false);
    // Cards opened by a stroke would be drawn in its frames instead of a pan.
    int cards = 0;
    for (platform::DisplayObject *c : f.root()->children())
      cards += c->className().startsWith(QLatin1String("Tooltip"));
    QTextStream(stderr) << "pan frame p95 " << percentile95(v) << " ms (touch handling p95 " << percentile95(handled)
                        << " ms), cards open " << cards << ", chart moved by " << (map->MainArea()->pos() - from).x()
                        << ", chart tiles drawn " << map->MainArea()->flattenCount() - composedBefore << Qt::endl;
    return 0;
  }
  // BENCH_DRAG=LEVEL: time-driven drags at that committed level and nothing
  // else, for a profiler; the work per move, and its parts.
  if (qEnvironmentVariableIsSet("BENCH_DRAG")) {
    if (int level = qEnvironmentVariableIntValue("BENCH_DRAG"); level > 0)
      commit(level);
    std::vector<double> work, blit;
    for (int run = 0; run < 6; ++run) {
      const Timed r = timedDrag();
      work.insert(work.end(), r.work.begin(), r.work.end());
      blit.insert(blit.end(), r.blits.begin(), r.blits.end());
    }
    QTextStream(stderr) << "drag work per move p95 " << percentile95(work) << " ms, blit p95 " << percentile95(blit)
                        << " ms, touch handling p95 " << percentile95(handled) << " ms" << Qt::endl;
    return 0;
  }
  // BENCH_PINCH=LEVEL: the first pinch step split into the snapshot's making
  // and the repaint, at that committed level, for a profiler.
  if (qEnvironmentVariableIsSet("BENCH_PINCH")) {
    commit(qEnvironmentVariableIntValue("BENCH_PINCH"));
    for (int i = 0; i < 20; ++i)
      tick();
    QElapsedTimer t;
    t.start();
    chart.context.zoom->ResizeMap(chart.context.zoom->Zoom() + 0.1);
    const double made = t.nsecsElapsed() / 1e6;
    t.restart();
    repaint();
    const double painted = t.nsecsElapsed() / 1e6;
    t.restart();
    chart.context.zoom->ResizeMap(chart.context.zoom->Zoom() + 0.1);
    repaint();
    QTextStream(stderr) << "first step: snapshot " << made << " ms, repaint " << painted << " ms; next step "
                        << t.nsecsElapsed() / 1e6 << " ms" << Qt::endl;
    chart.context.zoom->ShowActualMap();
    platform::Clock::instance().advance(1000);
    f.driver.settle();
    // Two fingers through the view, as the pinch figures: frame and handling.
    const QPointF c(215, 182);
    frame(0, QEventPoint::Pressed, c - QPointF(60, 0));
    frame(1, QEventPoint::Pressed, c + QPointF(60, 0));
    handled.clear();
    std::vector<double> steps;
    for (int i = 1; i <= 60; ++i)
      steps.push_back(frame(1, QEventPoint::Updated, c + QPointF(70 + (i % 30) * 4, 0)));
    QTextStream(stderr) << "pinch step p95 " << percentile95(steps) << " ms, median " << median(steps)
                        << " ms; touch handling p95 " << percentile95(handled) << " ms" << Qt::endl;
    return 0;
  }
  // BENCH_EACH=LEVEL: what each part of the screen adds to an idle repaint
  // (hidden and shown again in turns); BENCH_EACH_FINGER=1 with a finger down.
  if (qEnvironmentVariableIsSet("BENCH_EACH")) {
    if (int level = qEnvironmentVariableIntValue("BENCH_EACH"); level > 0)
      commit(level);
    auto med = [&] {
      std::vector<double> v;
      for (int i = 0; i < 60; ++i) {
        QElapsedTimer t;
        t.start();
        repaint();
        v.push_back(t.nsecsElapsed() / 1e6);
      }
      return median(v);
    };
    std::vector<double> bl;
    for (int i = 0; i < 200; ++i) {
      QElapsedTimer b;
      b.start();
      QPainter p(&windowImage);
      p.drawPixmap(0, 0, full);
      p.end();
      bl.push_back(b.nsecsElapsed() / 1e6);
    }
    if (qEnvironmentVariableIntValue("BENCH_EACH_FINGER")) {
      QPointF at(200, 200), unused;
      freeStroke(at, unused);
      frame(0, QEventPoint::Pressed, at);
    }
    QTextStream(stderr) << "blit median " << median(bl) << " ms, whole screen " << med() << " ms" << Qt::endl;
    std::vector<platform::DisplayObject *> parts;
    for (platform::DisplayObject *top : f.root()->children())
      for (platform::DisplayObject *c : top->children()) {
        parts.push_back(c);
        if (c->name() == u"MainContainerArea" || c->name() == u"TopHeader" || c->name() == u"RightMenu")
          for (platform::DisplayObject *d : c->children())
            parts.push_back(d);
      }
    for (platform::DisplayObject *c : parts) {
      if (!c->isVisible())
        continue;
      std::vector<double> saved;
      for (int round = 0; round < 5; ++round) {
        const double with = med();
        c->hide();
        const double without = med();
        c->show();
        saved.push_back(with - without);
      }
      if (median(saved) > 0.02)
        QTextStream(stderr) << QString::number(median(saved), 'f', 3) << " ms " << c->className() << ' '
                            << c->parentObject()->name() << '/' << c->name()
                            << (c->drawsFromPicture() ? " (picture)" : "") << Qt::endl;
    }
    return 0;
  }
  // The pan figures: drags at scale 1, strokes at 4 and corner to corner at 10.
  struct Pans {
    std::vector<double> at1, at4, at10;
    int moved1 = 0, moved4 = 0, moved10 = 0; // frames that moved the chart
  };
  auto pans = [&] {
    Pans p;
    int moved = movingFrames;
    p.at1 = drags(2);
    p.moved1 = movingFrames - moved, moved = movingFrames;
    commitMax = std::max(commitMax, commit(3));
    p.at4 = sameWay(4, false);
    for (double ms : sameWay(8, true))
      p.at4.push_back(ms);
    p.moved4 = movingFrames - moved;
    commitMax = std::max(commitMax, commit(9));
    moved = movingFrames;
    // Corner to corner at scale 10: the chart crosses ten windows each way.
    p.at10 = sameWay(12, false);
    for (double ms : sameWay(24, true))
      p.at10.push_back(ms);
    for (double ms : sameWay(12, false))
      p.at10.push_back(ms);
    p.moved10 = movingFrames - moved;
    return p;
  };
  // First without the overlays, then with them: their figures must not be worse.
  std::vector<platform::DisplayObject *> overlayAreas = {map->HoteByteArea(), map->BuoysArea(), map->BythymetryArea()};
  for (platform::DisplayObject *o : overlayAreas)
    o->hide();
  const Pans bare = pans();
  commit(0);
  for (platform::DisplayObject *o : overlayAreas)
    o->show();
  const size_t blitsBare = blits.size();
  const Pans with = pans();
  std::vector<double> pan10 = with.at10;
  // The time-driven drags with every overlay and the grid shown, at the
  // scales that pan: 10, then 4.
  const Timed timed10 = timedDrag();
  commitMax = std::max(commitMax, commit(3));
  const Timed timed4 = timedDrag();
  commit(0);
  const double baseBlit = percentile95(std::vector<double>(blits.begin() + long(blitsBare), blits.end()));
  const double baseBare = percentile95(std::vector<double>(blits.begin(), blits.begin() + long(blitsBare)));
  ratioLine(QStringLiteral("pan frame p95 at scale 1"), percentile95(with.at1), baseBlit, 2.5, QStringLiteral("ms"));
  ratioLine(QStringLiteral("pan frame p95 at scale 4"), percentile95(with.at4), baseBlit, 2.5, QStringLiteral("ms"));
  ratioLine(QStringLiteral("pan frame p95 at scale 10"), percentile95(with.at10), baseBlit, 2.5, QStringLiteral("ms"));
  out() << "pan frames that moved the chart, scale 1 / 4 / 10: " << with.moved1 << " of " << with.at1.size() << " / "
        << with.moved4 << " of " << with.at4.size() << " / " << with.moved10 << " of " << with.at10.size()
        << " (no target; at the pan limit a move repaints the readout alone)" << Qt::endl;
  ratioLine(QStringLiteral("pan frame p95 at scale 1 without overlays"), percentile95(bare.at1), baseBare, 2.5,
            QStringLiteral("ms"));
  ratioLine(QStringLiteral("pan frame p95 at scale 4 without overlays"), percentile95(bare.at4), baseBare, 2.5,
            QStringLiteral("ms"));
  ratioLine(QStringLiteral("pan frame p95 at scale 10 without overlays"), percentile95(bare.at10), baseBare, 2.5,
            QStringLiteral("ms"));
  out() << "time-driven drags: " << map->HoteByteArea()->numChildren() << " hot bites, "
        << map->BuoysArea()->numChildren() << " buoys, " << map->BythymetryArea()->numChildren()
        << " depth labels shown, grid lines at scale 4 / 10: " << timed4.gridLines << " / " << timed10.gridLines
        << ", window " << WINDOW.width() << " x " << WINDOW.height() << ", " << LAYERS << " layers" << Qt::endl;
  timedLines(QStringLiteral("at scale 4"), timed4);
  timedLines(QStringLiteral("at scale 10"), timed10);
  out() << "pan frame max at scale 10: " << QString::number(*std::max_element(pan10.begin(), pan10.end()), 'f', 1)
        << " ms (no target)" << Qt::endl;
  out() << "frame tick between pan frames (tiles drawn ahead), p95 " << QString::number(percentile95(ticks), 'f', 2)
        << " ms, max " << QString::number(*std::max_element(ticks.begin(), ticks.end()), 'f', 2)
        << " ms (no target; with the frame it must stay inside 16 ms)" << Qt::endl;
  {
    // The value under the finger, as a frame tick of the desktop mode asks
    // for it: one pixel of a 2048 x 1448 layer, the palette table, the texts.
    Temperature temperature;
    temperature.attach(*chart.context.map, *chart.context.topHeader, *chart.context.pointer);
    temperature.init();
    temperature.setSSTTempLine(QStringLiteral("50"), QStringLiteral("90"));
    // A layer of palette colours, a little off as a real image's are.
    const auto &palette = TemperaturePalette::colours();
    QImage sst(LAYER, QImage::Format_ARGB32);
    for (int y = 0; y < sst.height(); ++y)
      for (int x = 0; x < sst.width(); ++x)
        sst.setPixel(x, y,
                     0xFF000000 | (palette[std::size_t((x * 405 / sst.width() + y / 64) % 405)] ^ quint32(x % 7)));
    MapAreaVO sstRecord;
    auto *sstPicture = new platform::Bitmap(sst, &sstRecord);
    sstPicture->setScaleX(425.0 / sst.width());
    sstPicture->setScaleY(sstPicture->scaleX());
    sstPicture->setPos(-212.5, -sst.height() * sstPicture->scaleY() / 2);
    temperature.bitmapDataForSelected(&sstRecord);
    constexpr int CALLS = 20000;
    auto at = [](int i) { return QPointF(-200 + (i * 7) % 400, -130 + (i * 13) % 260); };
    QElapsedTimer t;
    t.start();
    int found = 0;
    for (int i = 0; i < CALLS; ++i)
      found += temperature.IsTemperatureAvailable(temperature.sampleAt(at(i).x(), at(i).y()), 0) > 0;
    const double lookupUs = double(t.nsecsElapsed()) / 1e3 / CALLS;
    t.restart();
    for (int i = 0; i < CALLS; ++i)
      temperature.findTemprature(at(i).x(), at(i).y());
    const double readoutUs = double(t.nsecsElapsed()) / 1e3 / CALLS;
    ratioLine(
        QStringLiteral("temperature lookup per call (one pixel and the palette table, against a pan frame's blit)"),
        lookupUs, baseBlit * 1000, 0.01, QStringLiteral("us"), 5);
    out() << "readout update per call (lookup, legend mark and texts): " << QString::number(readoutUs, 'f', 1)
          << " us (no target; " << found << " of " << CALLS << " points on a palette colour)" << Qt::endl;
  }
  if (ChartBitmapCache *cache = map->MainArea())
    out() << "tiles drawn from the overview while panning: " << cache->standInCount() << " (no target)" << Qt::endl;

  // Pinch: two fingers, the first step makes the snapshot, then steps on it.
  // Steps of the pinches, the first ones too, and the time of the clock
  // they ran, for the step rate.
  int pinchSteps = 0;
  double pinchMs = 0;
  // Pinches that did not zoom (a finger came down on a marker and opened
  // its card): their figures would be no pinch's.
  int unzoomed = 0;
  auto pinch = [&](std::vector<double> &steps) {
    // Both fingers on the chart, about the window's centre, beside the
    // markers and the controls over it.
    QPointF c(std::floor(MapArea::LEFT_MARGIN + MapArea::windowSize().width() / 2),
              std::floor(44 + MapArea::windowSize().height() / 2));
    auto offChart = [&](const QPointF &at) {
      platform::DisplayObject *hit = f.stage.root()->hitTarget(at);
      return !hit || !map->MainContainerArea()->containsObject(hit) || map->HoteByteArea()->containsObject(hit) ||
             map->BuoysArea()->containsObject(hit);
    };
    const QPointF centre = c;
    for (int k = 1; k < 60 && (offChart(c - QPointF(60, 0)) || offChart(c + QPointF(60, 0))); ++k)
      c = centre + QPointF(0, (k % 2 ? 1 : -1) * 2 * ((k + 1) / 2));
    frame(0, QEventPoint::Pressed, c - QPointF(60, 0));
    frame(1, QEventPoint::Pressed, c + QPointF(60, 0));
    for (int i = 0; i < 60; ++i) {
      QElapsedTimer b;
      b.start();
      QPainter p(&windowImage);
      p.scale(1.25, 1.25);
      p.drawPixmap(0, 0, full);
      p.end();
      scaledBlits.push_back(b.nsecsElapsed() / 1e6);
    }
    // A step every 16.667 ms whether or not the last was handled, as the
    // fingers move; the clock runs from the first step to the end of the last.
    constexpr double PERIOD = 1000.0 / 60;
    const qreal level = chart.context.zoom->Zoom();
    double snapshot = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 virtualMs = 0;
    for (int i = 0; i <= 60; ++i) {
      waitUntil(clock, i * PERIOD);
      QElapsedTimer t;
      t.start();
      finger.send(1, QEventPoint::Updated, c + QPointF(70 + (i % 30) * 4, 0));
      const qint64 due = std::llround((i + 1) * PERIOD);
      platform::Clock::instance().advance(due - virtualMs);
      virtualMs = due;
      present();
      const double ms = t.nsecsElapsed() / 1e6;
      if (i == 0) {
        snapshot = ms;
        unzoomed += chart.context.zoom->Zoom() == level;
      } else {
        steps.push_back(ms);
      }
    }
    pinchMs += clock.nsecsElapsed() / 1e6;
    pinchSteps += 61;
    frame(1, QEventPoint::Released, c + QPointF(70, 0));
    frame(0, QEventPoint::Released, c - QPointF(60, 0));
    platform::Clock::instance().advance(1000);
    repaint();
    f.driver.settle();
    return snapshot;
  };
  commit(0);
  std::vector<double> steps;
  const double snapshot1 = pinch(steps);
  commit(3);
  const double snapshot4 = pinch(steps);
  if (unzoomed > 0)
    out() << "pinch: " << unzoomed << " of 2 pinches did not zoom the chart (their figures below are no pinch's)"
          << Qt::endl;
  ratioLine(QStringLiteral("pinch step p95"), percentile95(steps), percentile95(scaledBlits), 1.5,
            QStringLiteral("ms"));
  ratioLine(QStringLiteral("pinch snapshot at scale 1 (first step, in full-window frames)"), snapshot1, baseBlit, 4,
            QStringLiteral("ms"));
  ratioLine(QStringLiteral("pinch snapshot at scale 4 (first step, in full-window frames)"), snapshot4, baseBlit, 4,
            QStringLiteral("ms"));
  {
    // Steps a second of the clock while the pinches ran.
    const double rate = pinchMs > 0 ? pinchSteps * 1000.0 / pinchMs : 0;
    out() << "pinch step rate: ratio " << QString::number(rate / 60, 'f', 2) << " (measured "
          << QString::number(rate, 'f', 1) << " steps/s of the clock over " << pinchSteps
          << " steps offered every 16.67 ms, the first ones included, target >= 60 steps/s)" << Qt::endl;
  }
  out() << "commit (redraw at the new scale) max: ratio " << QString::number(commitMax / 100, 'f', 2) << " (measured "
        << QString::number(commitMax, 'f', 1) << " ms, target <= 100 ms)" << Qt::endl;
  {
    // The pan, drag and pinch figures again in a 20:9 phone's window, the
    // chart re-laid out, not reloaded; each against that window's own full
    // blit and within the bound of the same figure above.
    QImage::Format format = windowImage.format();
    commit(0);
    view->resize(WIDE);
    f.driver.settle();
    windowImage = QImage(WIDE, format);
    full = QPixmap(WIDE);
    full.fill(Qt::darkCyan);
    if (!basePng.isEmpty())
      full = QPixmap::fromImage(
          QImage::fromData(basePng).scaled(WIDE, Qt::IgnoreAspectRatio).convertToFormat(QImage::Format_RGB32));
    const QString at = QStringLiteral(" (%1 x %2)").arg(WIDE.width()).arg(WIDE.height());
    const size_t blitsBefore = blits.size();
    const Pans wide = pans();
    const double wideBlit = percentile95(std::vector<double>(blits.begin() + long(blitsBefore), blits.end()));
    const Timed wide10 = timedDrag();
    commit(3);
    const Timed wide4 = timedDrag();
    commit(0);
    ratioLine(QStringLiteral("pan frame p95 at scale 1") + at, percentile95(wide.at1), wideBlit, 2.5,
              QStringLiteral("ms"));
    ratioLine(QStringLiteral("pan frame p95 at scale 4") + at, percentile95(wide.at4), wideBlit, 2.5,
              QStringLiteral("ms"));
    ratioLine(QStringLiteral("pan frame p95 at scale 10") + at, percentile95(wide.at10), wideBlit, 2.5,
              QStringLiteral("ms"));
    timedLines(QStringLiteral("at scale 4") + at, wide4);
    timedLines(QStringLiteral("at scale 10") + at, wide10);
    scaledBlits.clear();
    pinchSteps = 0, pinchMs = 0, unzoomed = 0;
    std::vector<double> wideSteps;
    const double wideSnapshot1 = pinch(wideSteps);
    commit(3);
    const double wideSnapshot4 = pinch(wideSteps);
    commit(0);
    if (unzoomed > 0)
      out() << "pinch" << at << ": " << unzoomed << " of 2 pinches did not zoom the chart" << Qt::endl;
    ratioLine(QStringLiteral("pinch step p95") + at, percentile95(wideSteps), percentile95(scaledBlits), 1.5,
              QStringLiteral("ms"));
    ratioLine(QStringLiteral("pinch snapshot at scale 1 (first step, in full-window frames)") + at, wideSnapshot1,
              wideBlit, 4, QStringLiteral("ms"));
    ratioLine(QStringLiteral("pinch snapshot at scale 4 (first step, in full-window frames)") + at, wideSnapshot4,
              wideBlit, 4, QStringLiteral("ms"));
    const double rate = pinchMs > 0 ? pinchSteps * 1000.0 / pinchMs : 0;
    out() << "pinch step rate" << at << ": ratio " << QString::number(rate / 60, 'f', 2) << " (measured "
          << QString::number(rate, 'f', 1) << " steps/s of the clock, target >= 60 steps/s)" << Qt::endl;
  }
  {
    QProcess session;
    session.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    session.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--memory-session")} + urls);
    session.waitForFinished(600000);
    const QList<QByteArray> words = session.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    const double peakMb = words.value(1).toDouble(), sessionLayerMb = words.value(2).toDouble();
    if (words.value(0) == "MEMORY")
      out() << "peak memory (scale 10, panned corner to corner): ratio "
            << QString::number(peakMb / (sessionLayerMb + 135), 'f', 2) << " (measured "
            << QString::number(peakMb, 'f', 1) << " MB, target <= decoded " << QString::number(sessionLayerMb, 'f', 1)
            << " MB + 135 MB)" << Qt::endl;
    else
      out() << "peak memory: not measured (the session process failed)" << Qt::endl;
  }
  ratioLine(QStringLiteral("chart load (%1 layers of 2048 x 1448, median; baseline: all fetched and decoded at once)")
                .arg(LAYERS),
            median(loads), median(baseLoads), 1.2, QStringLiteral("ms"));
  out() << "longest gap between two frames during a chart load: ratio " << QString::number(loadGap / 50, 'f', 2)
        << " (measured " << QString::number(loadGap, 'f', 1) << " ms, target <= 50 ms; longest frame itself "
        << QString::number(loadFrame, 'f', 1) << " ms)" << Qt::endl;
  Q_UNUSED(decodedMb);
  Q_UNUSED(servedBytes);
  if (dragFailed) {
    out() << "FAILED: a time-driven drag did not pan on every move" << Qt::endl;
    return 1;
  }
  return 0;
}

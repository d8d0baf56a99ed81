#pragma once

// A chart screen as the chart-screen builder makes it, fed with a map
// document whose layer images come from a test server on 127.0.0.1.

#include "TestHttpServer.h"
#include "TestSupport.h"

#include "app/ChartScreen.h"
#include "app/SessionOverlays.h"
#include "catchlog/CatchLog.h"
#include "chart/ChartBitmapCache.h"
#include "chart/Common.h"
#include "chart/LatLangLabel.h"
#include "chart/ManageLayer.h"
#include "chart/MapArea.h"
#include "chart/MapAreaVO.h"
#include "chart/PointerPosition.h"
#include "chart/ZoomMap.h"
#include "layers/DisplayOptions.h"
#include "layers/Temperature.h"
#include "services/AnimationDataRequest.h"
#include "services/ManageFile.h"
#include "widgets/MyRadioButton.h"

#include "shell/Global.h"

#include "platform/AppSettings.h"

#include <QBuffer>
#include <QDomDocument>
#include <QTemporaryDir>

#include <functional>

namespace charttest {

inline QByteArray png(int w, int h, QColor color) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The worked example chart: N.32.30 to N.34.00, W.117.00 to W.119.20.
inline QString mapDocument(const QString &layers, const QString &startLat = QStringLiteral("N.32.30"),
                           const QString &startLong = QStringLiteral("W.117.00"),
                           const QString &endLat = QStringLiteral("N.34.00"),
                           const QString &endLong = QStringLiteral("W.119.20")) {
  return QStringLiteral("<mapdata><map><width>2048</width><height>1448</height><startlat>%1</startlat>"
                        "<endlat>%4</endlat><startlong>%2</startlong><endlong>%5</endlong>"
                        "<location>demo</location><layers>%3</layers></map></mapdata>")
      .arg(startLat, startLong, layers, endLat, endLong);
}

// A chart's edges as its map document gives them (bottom, top, right, left)
// and the same edges in signed degrees, north and east positive.
struct Region {
  const char *name;
  QString startLat, endLat, startLong, endLong;
  double south, north, east, west;

  struct Position {
    double latitude, longitude;
  };
  // The exact position of a chart point (coordinates of the chart proper)
  // on a chart of that size: the grid is linear between the edges.
  Position at(QPointF chart, QSizeF area) const {
    return {south + (area.height() / 2 - chart.y()) / area.height() * (north - south),
            west + (chart.x() + area.width() / 2) / area.width() * (east - west)};
  }
  QPointF chartPoint(Position p, QSizeF area) const {
    return {-area.width() / 2 + (p.longitude - west) / (east - west) * area.width(),
            area.height() / 2 - (p.latitude - south) / (north - south) * area.height()};
  }
};

inline const Region WORKED_EXAMPLE{"north and west",
                                   QStringLiteral("N.32.30"),
                                   QStringLiteral("N.34.00"),
                                   QStringLiteral("W.117.00"),
                                   QStringLiteral("W.119.20"),
                                   32.5,
                                   34.0,
                                   -117.0,
                                   -(119 + 20 / 60.0)};
// Across the equator and the meridian of Greenwich.
inline const Region ACROSS_ZERO{"across the equator and 0 degrees",
                                QStringLiteral("S.0.40"),
                                QStringLiteral("N.0.50"),
                                QStringLiteral("E.0.50"),
                                QStringLiteral("W.0.40"),
                                -40 / 60.0,
                                50 / 60.0,
                                50 / 60.0,
                                -40 / 60.0};
inline const Region SOUTH_EAST{"south and east",
                               QStringLiteral("S.34.30"),
                               QStringLiteral("S.33.00"),
                               QStringLiteral("E.151.40"),
                               QStringLiteral("E.150.20"),
                               -34.5,
                               -33.0,
                               151 + 40 / 60.0,
                               150 + 20 / 60.0};
inline const Region REGIONS[] = {WORKED_EXAMPLE, ACROSS_ZERO, SOUTH_EAST};

// A position as the readout and the route rows write it ("S34.05.250",
// "E 151.40.000": hemisphere letter, degrees, minutes with three decimals)
// in signed degrees; NaN when it is not such a text.
inline double readPosition(const QString &text) {
  const QString t = text.trimmed();
  const QChar letter = t.isEmpty() ? QChar() : t.at(0);
  const QStringList f = t.mid(1).trimmed().split(u'.');
  bool okD = false, okM = false, okF = false;
  const int degrees = f.value(0).toInt(&okD), minutes = f.value(1).toInt(&okM);
  const int thousandths = f.value(2).toInt(&okF);
  if (f.size() != 3 || !okD || !okM || !okF || f.value(2).size() != 3 || !QStringLiteral("NSEW").contains(letter))
    return std::nan("");
  const double value = degrees + (minutes + thousandths / 1000.0) / 60;
  return letter == u'S' || letter == u'W' ? -value : value;
}
// What that text may be off from the exact position: the whole seconds it
// is cut to and the three decimals of its minutes.
constexpr double WRITTEN_TOLERANCE = 1 / 3600.0 + 0.0005 / 60;

struct ChartFixture : testing::StageFixture {
  QTemporaryDir store;
  testhttp::Server server;
  platform::DisplayObject *screen;
  QObject session;
  ChartScreenContext chart;

  // makeSession adds the session's objects a test wants the screen built with.
  explicit ChartFixture(const std::function<void(ChartSession &)> &makeSession = {}) {
    platform::AppSettings::setStoreRoot(store.path());
    Global::OfflineMode = false;
    ManageFile::inst = new ManageFile(&session);
    screen = new platform::DisplayObject(root());
    screen->setName(QStringLiteral("BackGroundUI"));
    screen->setPos(-3, 41);
    ChartSession objects;
    objects.common = new Common(&session);
    objects.layerManager = new ManageLayer(&session);
    // Made by the start-up chain in the app.
    objects.legend = new Temperature(&session);
    objects.animationData = new AnimationDataRequest(&session);
    objects.catchLog = new CatchLog(ManageFile::inst, QString(), &session);
    makeSessionOverlays(objects, &session);
    if (makeSession)
      makeSession(objects);
    chart = ChartScreen::build(screen, objects);
  }
  ~ChartFixture() {
    ChartScreen::clear();
    delete screen;
    driver.settle();
  }

  QString serve(const QString &path, const QByteArray &bytes, int delayMs = 0) {
    testhttp::Route r(bytes, delayMs ? testhttp::Mode::Delay : testhttp::Mode::Normal);
    r.type("image/png").delay(delayMs);
    server.route(path, r);
    return server.urlText(path);
  }

  void configure(const QString &layers, const QString &startLat = QStringLiteral("N.32.30"),
                 const QString &startLong = QStringLiteral("W.117.00")) {
    load(mapDocument(layers, startLat, startLong));
  }
  void configure(const QString &layers, const Region &region) {
    load(mapDocument(layers, region.startLat, region.startLong, region.endLat, region.endLong));
  }
  void load(const QString &document) {
    QDomDocument doc;
    doc.setContent(document);
    chart.map->configureMapArea(doc);
    for (int i = 0; i < 200 && !chart.map->isComplete(); ++i)
      driver.wait(16);
  }
  QSizeF area() const { return QSizeF(chart.session.common->AreaWidth(), chart.session.common->AreaHeight()); }
  // A screen point in the coordinates of the chart proper.
  QPointF onChart(QPointF screen) const { return map()->MainArea()->mapFromScene(screen); }

  MapArea *map() const { return chart.map; }
  LatLangLabel *nav() const { return chart.map->navigation(); }
  QSizeF window() const { return MapArea::windowSize(); }
  // A screen point of the chart window's centre.
  QPointF centre() const { return QPointF(window().width() / 2, 44 + window().height() / 2); }
};

// The layer image of a record (a child in the display tree).
inline platform::Bitmap *imageOf(const platform::DisplayObject *record) {
  for (platform::DisplayObject *c : record->children())
    if (auto *b = qobject_cast<platform::Bitmap *>(c))
      return b;
  return nullptr;
}

inline const QString LATLONG_ONLY = QStringLiteral("<layer id=\"1\" name=\"latlong\" active=\"true\"></layer>");

} // namespace charttest

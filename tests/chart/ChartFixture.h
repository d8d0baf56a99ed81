#pragma once

// A chart screen as the chart-screen builder makes it, fed with a map
// document whose layer images come from a test server on 127.0.0.1.

#include "TestHttpServer.h"
#include "TestSupport.h"

#include "chart/ChartBitmapCache.h"
#include "chart/ChartScreen.h"
#include "chart/Common.h"
#include "chart/LatLangLabel.h"
#include "chart/ManageLayer.h"
#include "chart/MapArea.h"
#include "chart/MapAreaVO.h"
#include "chart/PointerPosition.h"
#include "chart/ZoomMap.h"
#include "layers/DisplayOptions.h"
#include "services/ManageFile.h"
#include "widgets/MyRadioButton.h"

#include "shell/Global.h"

#include "platform/AppSettings.h"

#include <QBuffer>
#include <QDomDocument>
#include <QTemporaryDir>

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
                           const QString &startLong = QStringLiteral("W.117.00")) {
  return QStringLiteral("<root><map><width>2048</width><height>1448</height><startlat>%1</startlat>"
                        "<endlat>N.34.00</endlat><startlong>%2</startlong><endlong>W.119.20</endlong>"
                        "<location>demo</location><layers>%3</layers></map></root>")
      .arg(startLat, startLong, layers);
}

struct ChartFixture : testing::StageFixture {
  QTemporaryDir store;
  testhttp::Server server;
  platform::DisplayObject *screen;
  QObject session;

  ChartFixture() {
    platform::AppSettings::setStoreRoot(store.path());
    Global::OfflineMode = false;
    Common::inst = new Common(&session);
    ManageLayer::inst = new ManageLayer(&session);
    ManageFile::inst = new ManageFile(&session);
    screen = new platform::DisplayObject(root());
    screen->setName(QStringLiteral("BackGroundUI"));
    screen->setPos(-3, 41);
    ChartScreen::build(screen);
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
    QDomDocument doc;
    doc.setContent(mapDocument(layers, startLat, startLong));
    MapArea::inst->configureMapArea(doc);
    for (int i = 0; i < 200 && !MapArea::inst->isComplete(); ++i)
      driver.wait(16);
  }

  MapArea *map() const { return MapArea::inst; }
  LatLangLabel *nav() const { return LatLangLabel::inst; }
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

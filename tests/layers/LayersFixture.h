#pragma once

// The chart screen of the chart tests with the dated-layer panels on it:
// legend header, date menu, right menu, layers panel, temperature readout
// and the layer loading bar, wired as the chart-screen builder wires them.

#include "ChartFixture.h"

#include "layers/DateMenu.h"
#include "layers/RightMenu.h"
#include "layers/Temperature.h"
#include "layers/TopHeader.h"

#include "shell/FlashVariable.h"
#include "shell/LayerLoading.h"

#include "platform/AppSettings.h"

namespace layerstest {

struct LayersFixture : charttest::ChartFixture {
  LayersFixture() {
    FlashVariable::inst = new FlashVariable(&session);
    FlashVariable::inst->regionId = QStringLiteral("123");
    platform::AppSettings::setSiteUrl(server.urlText(QStringLiteral("/chart/")));
    server.route(QStringLiteral("/chart/"), testhttp::Route(QByteArray("ok")));
    Temperature::inst = new Temperature(&session);
    TopHeader::inst = new TopHeader(screen);
    RightMenu::inst = new RightMenu(screen);
    DateMenu::inst = new DateMenu(screen);
    common::Loading::inst = new common::Loading(screen);
    QObject::connect(ManageLayer::inst, &ManageLayer::displayLegend, TopHeader::inst, &TopHeader::displayLegend);
    QObject::connect(map(), &MapArea::sstRange, Temperature::inst, &Temperature::setSSTTempLine);
    QObject::connect(map(), &MapArea::cfsstRange, Temperature::inst, &Temperature::setCFSSTTempLine);
    QObject::connect(map(), &MapArea::sampledLayer, Temperature::inst, &Temperature::bitmapDataForSelected);
    QObject::connect(map(), &MapArea::initTemperature, Temperature::inst, &Temperature::init);
    // As the chart-screen builder does: the canvas raises the panels in their
    // order, and the legend header opens on the SST layer.
    QObject::connect(map(), &MapArea::completed, TopHeader::inst,
                     [] { TopHeader::inst->displayLegend(QStringLiteral("sstlayer"), true); });
  }
  ~LayersFixture() { Global::OfflineMode = false; }

  // The navigation is made with the chart; its lookups go to the readout.
  void configureLayers(const QString &layers) {
    configure(layers);
    if (nav())
      QObject::connect(nav(), &LatLangLabel::temperatureLookup, Temperature::inst, &Temperature::findTemprature);
  }

  // The four dated sections bound as the map-data request binds them.
  void bindDates(const QString &sst, const QString &chl = {}, const QString &cfsst = {}, const QString &bite = {}) {
    auto section = [](const QString &xml) {
      QDomDocument doc;
      doc.setContent(u"<s>" + xml + u"</s>");
      return doc.documentElement();
    };
    DateMenu *menu = DateMenu::inst;
    menu->Data = section(sst);
    menu->bindSSTLayers();
    menu->Data = section(chl);
    menu->bindCHLLayers();
    menu->Data = section(cfsst);
    menu->bindCFSSTLayers();
    menu->Data = section(bite);
    menu->bindBiteZoneLayers();
  }

  // A screen point of a row's centre.
  static QPointF centreOf(const platform::DisplayObject *o) { return o->getBounds().center(); }
};

inline QString date(const QString &id, const QString &label, const QString &path, bool isDefault = false,
                    const QString &min = QStringLiteral("60"), const QString &max = QStringLiteral("80")) {
  return QStringLiteral("<date id=\"%1\" path=\"%2\" min=\"%3\" max=\"%4\"%5>%6</date>")
      .arg(id, path, min, max, isDefault ? QStringLiteral(" default=\"true\"") : QString(), label);
}

inline QString layer(const QString &id, const QString &name, const QString &path, const QString &extra = {}) {
  return QStringLiteral("<layer id=\"%1\" name=\"%2\" title=\"%2\" active=\"true\" radiobutton=\"true\" %3>%4</layer>")
      .arg(id, name, extra, path);
}

} // namespace layerstest

#pragma once

// The chart screen of the chart tests (with the legend header, date menu,
// right menu and layers panel) and the temperature readout, for region 123.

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
    // Stacked as after a load, so the panels are over the chart before one.
    ChartScreen::arrange(screen, true);
  }
  ~LayersFixture() { Global::OfflineMode = false; }

  void configureLayers(const QString &layers) { configure(layers); }

  // The four dated sections bound as the map-data request binds them.
  void bindDates(const QString &sst, const QString &chl = {}, const QString &cfsst = {}, const QString &bite = {}) {
    auto section = [](const QString &xml) {
      QDomDocument doc;
      doc.setContent(u"<s>" + xml + u"</s>");
      return doc.documentElement();
    };
    DateMenu *menu = chart.dateMenu;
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

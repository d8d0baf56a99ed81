#include "Composition.h"

#include "chart/Common.h"
#include "chart/LatLangLabel.h"
#include "chart/ManageLayer.h"
#include "chart/MapArea.h"
#include "chart/MapAreaVO.h"
#include "chart/MapHeader.h"
#include "chart/PointerPosition.h"
#include "chart/ZoomMap.h"
#include "layers/DateMenu.h"
#include "layers/DisplayOptions.h"
#include "layers/RightMenu.h"
#include "layers/Temperature.h"
#include "layers/TopHeader.h"

#if __has_include("services/MapRequest.h")
#include "services/MapRequest.h"
#define FISHCHART_HAS_MAP_REQUEST 1
#endif
#if __has_include("login/Region.h")
#include "login/Region.h"
#define FISHCHART_HAS_REGION 1
#endif

#include "platform/DisplayObject.h"

using platform::DisplayObject;

namespace {
// Panels of later parts: empty containers named after their class, so the
// stacking order of the chart screen is already the real one.
DisplayObject *placeholder(DisplayObject *background, const char *name) {
  auto *panel = new DisplayObject(background);
  panel->setName(QString::fromLatin1(name));
  panel->setMouseEnabled(false);
  return panel;
}

void createPanels(DisplayObject *background) {
  auto *header = new MapHeader;
  MapHeader::inst = header;
  background->addChild(header);
#ifdef FISHCHART_HAS_REGION
  if (Region::inst)
    header->setSelectedRegion(Region::inst->SelectedRegion);
  QObject::connect(header, &MapHeader::backRequested, header, [] {
    if (Region::inst)
      Region::inst->show();
  });
#endif
  TopHeader::inst = new TopHeader(background);
  DateMenu::inst = new DateMenu(background);
  auto *options = new DisplayOptions;
  DisplayOptions::inst = options;
  background->addChild(options);
  auto *readout = new PointerPosition;
  PointerPosition::inst = readout;
  background->addChild(readout);
  auto *zoom = new ZoomMap;
  ZoomMap::inst = zoom;
  background->addChild(zoom);
  placeholder(background, "SunMoon");
  RightMenu::inst = new RightMenu(background);
  placeholder(background, "WelCome");
}

// The dated layers, their legend and the value under the finger.
void connectDatedLayers(MapArea *map) {
  Temperature *t = Temperature::inst;
  QObject::connect(map, &MapArea::sstRange, t, &Temperature::setSSTTempLine);
  QObject::connect(map, &MapArea::cfsstRange, t, &Temperature::setCFSSTTempLine);
  QObject::connect(map, &MapArea::sampledLayer, t, &Temperature::bitmapDataForSelected);
  QObject::connect(map, &MapArea::initTemperature, t, &Temperature::init);
  QObject::connect(ManageLayer::inst, &ManageLayer::displayLegend, TopHeader::inst, &TopHeader::displayLegend,
                   Qt::UniqueConnection);
  QObject::connect(map, &MapArea::completed, map, [t] {
    if (LatLangLabel::inst)
      QObject::connect(LatLangLabel::inst, &LatLangLabel::temperatureLookup, t, &Temperature::findTemprature,
                       Qt::UniqueConnection);
    if (DateMenu::inst)
      DateMenu::inst->setHighestDepth();
    if (TopHeader::inst)
      TopHeader::inst->displayLegend(QStringLiteral("sstlayer"), true);
  });
#ifdef FISHCHART_HAS_MAP_REQUEST
  if (!MapRequest::inst || !DateMenu::inst)
    return;
  QObject::connect(MapRequest::inst, &MapRequest::dateLayersData, DateMenu::inst,
                   [](const QString &family, const QDomElement &section) {
                     DateMenu::inst->Data = section;
                     DateMenu::inst->bind(family);
                   });
  QObject::connect(MapRequest::inst, &MapRequest::startOfflineStorage, DateMenu::inst, &DateMenu::startOfflineStorage);
#endif
}

void createMapArea(DisplayObject *background) {
  auto *map = new MapArea(background, background);
  MapArea::inst = map;
  map->init();
  if (DisplayOptions::inst)
    map->setButtonContainer(DisplayOptions::inst->Container());
  connectDatedLayers(map);
#ifdef FISHCHART_HAS_MAP_REQUEST
  if (MapRequest::inst) {
    QObject::connect(MapRequest::inst, &MapRequest::configureMapArea, map, [map] {
      if (MapRequest::inst)
        map->configureMapArea(MapRequest::inst->MapXml);
    });
    // The overlays and the date menu that take these sections come later.
    QObject::connect(map, &MapArea::handOutSections, map, [] {
      if (!MapRequest::inst)
        return;
      MapRequest::inst->loadHotByteLocation();
      MapRequest::inst->loadBuoysLocation();
      MapRequest::inst->loadSSTAndCHLLayers();
      MapRequest::inst->loadBathymetryLocation();
    });
  }
#endif
}

void clearPanels() {
  MapHeader::inst = nullptr;
  TopHeader::inst = nullptr;
  DateMenu::inst = nullptr;
  RightMenu::inst = nullptr;
  DisplayOptions::inst = nullptr;
  PointerPosition::inst = nullptr;
  ZoomMap::inst = nullptr;
  MapArea::inst = nullptr;
  LatLangLabel::inst = nullptr;
}
} // namespace

void composeChart(StartupParts &parts) {
  parts.createCommon = [](QObject *session) { Common::inst = new Common(session); };
  parts.createSharedInstances.push_back([](QObject *session) { ManageLayer::inst = new ManageLayer(session); });
  parts.createSharedInstances.push_back([](QObject *session) { Temperature::inst = new Temperature(session); });
  parts.createPanels = createPanels;
  parts.createMapArea = createMapArea;
  parts.clearPanels = clearPanels;
}

#include "Composition.h"

#include "chart/Common.h"
#include "chart/LatLangLabel.h"
#include "chart/ManageLayer.h"
#include "chart/MapArea.h"
#include "chart/MapHeader.h"
#include "chart/PointerPosition.h"
#include "chart/ZoomMap.h"
#include "gps/GPSLocation.h"
#include "layers/DisplayOptions.h"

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
  placeholder(background, "TopHeader");
  placeholder(background, "DateMenu");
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
  placeholder(background, "RightMenu");
  placeholder(background, "WelCome");
}

void createMapArea(DisplayObject *background) {
  auto *map = new MapArea(background, background);
  MapArea::inst = map;
  map->init();
  if (DisplayOptions::inst)
    map->setButtonContainer(DisplayOptions::inst->Container());
  QObject::connect(map, &MapArea::startGps, map, [map] {
    delete GPSLocation::inst;
    GPSLocation::inst = new GPSLocation(map);
    GPSLocation::inst->init();
  });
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
  DisplayOptions::inst = nullptr;
  PointerPosition::inst = nullptr;
  ZoomMap::inst = nullptr;
  MapArea::inst = nullptr;
  LatLangLabel::inst = nullptr;
  GPSLocation::inst = nullptr;
}
} // namespace

void composeChart(StartupParts &parts) {
  parts.createCommon = [](QObject *session) { Common::inst = new Common(session); };
  parts.createSharedInstances.push_back([](QObject *session) { ManageLayer::inst = new ManageLayer(session); });
  parts.createPanels = createPanels;
  parts.createMapArea = createMapArea;
  parts.clearPanels = clearPanels;
}

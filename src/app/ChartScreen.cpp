#include "ChartScreen.h"

#include "chart/LatLangLabel.h"
#include "chart/MapArea.h"
#include "chart/MapHeader.h"
#include "chart/PointerPosition.h"
#include "chart/ZoomMap.h"

#include "gps/GPSLocation.h"
#include "layers/DateMenu.h"
#include "layers/DatedLayers.h"
#include "layers/DisplayOptions.h"
#include "layers/RightMenu.h"
#include "layers/TopHeader.h"
#include "login/Region.h"
#include "overlays/ChartOverlays.h"
#include "reports/ReportPanel.h"
#include "reports/SunMoon.h"
#include "reports/WelCome.h"
#include "services/MapRequest.h"
#include "tools/AnimationView.h"
#include "tools/Help.h"
#include "tools/RangeAndBearing.h"
#include "tools/ToolsMenu.h"
#include "tools/TraceRouteReport.h"

#include "shell/Global.h"
#include "shell/LayerLoading.h"

#include "platform/DisplayObject.h"

using platform::DisplayObject;

namespace {
enum class In { Container, Screen };
enum class Raise { InPlace, WhenLoaded };

// Makes the row's panel, sets its shared instance and adds it to the chart
// screen root.
using Make = void (*)(DisplayObject *root, const char *name);

struct Row {
  const char *name;
  In in;
  Raise raise;
  Make make; // null: made by the canvas or the navigation
};

template <typename Panel> void make(DisplayObject *root, const char *) {
  auto *panel = new Panel;
  Panel::inst = panel;
  root->addChild(panel);
}

void makeCanvas(DisplayObject *root, const char *) {
  auto *map = new MapArea(root, root);
  MapArea::inst = map;
  map->init();
}

void makeLayerLoading(DisplayObject *root, const char *) {
  auto *bar = new common::Loading;
  common::Loading::inst = bar;
  root->addChild(bar);
}

// Bottom to top, as stacked once the chart has loaded. Rows raised when
// loaded lie beneath the chart's containers while it loads (in this order)
// and are brought above them, in this order, at the end of loading.
const Row STACK[] = {
    // The chart container's children; the chart proper holds the layers.
    {"OriginalArea", In::Container, Raise::InPlace, nullptr},
    {"MainArea", In::Container, Raise::InPlace, nullptr},
    {"BreaksArea", In::Container, Raise::InPlace, nullptr},
    {"GridArea", In::Container, Raise::InPlace, nullptr},
    {"BoatArea", In::Container, Raise::InPlace, nullptr},
    {"MainAreaBMP", In::Container, Raise::InPlace, nullptr},
    {"BuoysArea", In::Container, Raise::InPlace, nullptr},
    {"BythymetryArea", In::Container, Raise::InPlace, nullptr},
    {"HoteByteArea", In::Container, Raise::InPlace, nullptr},
    {"TraceRouteArea", In::Container, Raise::InPlace, nullptr},
    {"TraceArea", In::Container, Raise::InPlace, nullptr},
    {"MarkerArea", In::Container, Raise::InPlace, nullptr}, // the drag marker
    // The chart screen root's children.
    {"SunMoon", In::Screen, Raise::InPlace, make<SunMoon>},
    {"MainContainerArea", In::Screen, Raise::InPlace, makeCanvas},
    {"LatitudeArea", In::Screen, Raise::InPlace, nullptr},
    {"LatitudeArea2", In::Screen, Raise::InPlace, nullptr},
    {"LongitudeArea", In::Screen, Raise::InPlace, nullptr},
    {"LongitudeArea2", In::Screen, Raise::InPlace, nullptr},
    {"TouchLayer", In::Screen, Raise::InPlace, nullptr},
    {"LayerLoading", In::Screen, Raise::InPlace, makeLayerLoading},
    {"TopHeader", In::Screen, Raise::WhenLoaded, make<TopHeader>},
    {"MapHeader", In::Screen, Raise::WhenLoaded, make<MapHeader>},
    // A button of the header: every panel that opens lies above it. Its list
    // comes to the top while it is open (ToolsMenu::showList).
    {"ToolsMenu", In::Screen, Raise::WhenLoaded, make<ToolsMenu>},
    {"PointerPosition", In::Screen, Raise::WhenLoaded, make<PointerPosition>},
    {"ZoomMap", In::Screen, Raise::WhenLoaded, make<ZoomMap>},
    {"RightMenu", In::Screen, Raise::WhenLoaded, make<RightMenu>},
    {"DisplayOptions", In::Screen, Raise::WhenLoaded, make<DisplayOptions>},
    {"DateMenu", In::Screen, Raise::WhenLoaded, make<DateMenu>},
    {"WelCome", In::Screen, Raise::WhenLoaded, make<WelCome>},
    {"RoutePlaning", In::Screen, Raise::WhenLoaded, make<TraceRouteReport>},
    {"RangeAndBearing", In::Screen, Raise::WhenLoaded, make<RangeAndBearing>},
    {"Animation", In::Screen, Raise::WhenLoaded, make<AnimationView>},
    {"Help", In::Screen, Raise::WhenLoaded, make<Help>},
};

void arrangeIn(DisplayObject *parent, In in, bool loaded) {
  if (!parent)
    return;
  // While loading, the rows raised when loaded go first (to the bottom).
  for (bool early : {true, false})
    for (const Row &row : STACK) {
      if (row.in != in || early != (!loaded && row.raise == Raise::WhenLoaded))
        continue;
      if (DisplayObject *child = parent->childByName(QString::fromLatin1(row.name)))
        parent->raiseToTop(child);
    }
}

void wire(DisplayObject *root) {
  MapArea *map = MapArea::inst;
  if (!map)
    return;
  if (DisplayOptions::inst)
    map->setButtonContainer(DisplayOptions::inst->Container());
  QObject::connect(map, &MapArea::removeLoading, root, [] {
    if (Global::main)
      Global::main->removeLoading();
  });
  QObject::connect(map, &MapArea::raisePanels, root, [root] { ChartScreen::arrange(root, true); });
  QObject::connect(map, &MapArea::startGps, map, [map] {
    delete GPSLocation::inst;
    GPSLocation::inst = new GPSLocation(map);
    GPSLocation::inst->init();
  });
  ChartOverlays::wire(map);
  DatedLayers::wire(map);
  if (ToolsMenu::inst)
    ToolsMenu::inst->wire(map);
  QObject::connect(map, &MapArea::sendSecondaryRequests, root, [root] { WelCome::sendReportRequests(root); });
  if (MapHeader::inst) {
    if (Region::inst)
      MapHeader::inst->setSelectedRegion(Region::inst->SelectedRegion);
    QObject::connect(MapHeader::inst, &MapHeader::backRequested, MapHeader::inst, [] {
      if (Region::inst)
        Region::inst->show();
    });
  }
  if (MapRequest::inst) {
    QObject::connect(MapRequest::inst, &MapRequest::configureMapArea, map, [map] {
      if (MapRequest::inst)
        map->configureMapArea(MapRequest::inst->MapXml);
    });
    QObject::connect(map, &MapArea::handOutSections, map, [] {
      if (!MapRequest::inst)
        return;
      MapRequest::inst->loadHotByteLocation();
      MapRequest::inst->loadBuoysLocation();
      MapRequest::inst->loadSSTAndCHLLayers();
      MapRequest::inst->loadBathymetryLocation();
    });
  }
  if (SunMoon *sunMoon = SunMoon::inst)
    QObject::connect(map, &MapArea::updateSunMoon, sunMoon, [sunMoon] { sunMoon->update(); });
  if (RightMenu *menu = RightMenu::inst) {
    ReportPanel::inst = new ReportPanel;
    menu->attachReportPanel(ReportPanel::inst);
    QObject::connect(ReportPanel::inst, &ReportPanel::hideAllPopup, menu, &RightMenu::hideAllPopup);
    menu->attachSunMoon(SunMoon::inst.data());
    if (SunMoon *sunMoon = SunMoon::inst)
      QObject::connect(sunMoon, &SunMoon::closeTapped, menu, &RightMenu::resetSelected);
  }
}
} // namespace

void ChartScreen::build(DisplayObject *root) {
  for (const Row &row : STACK)
    if (row.make)
      row.make(root, row.name);
  wire(root);
  arrange(root, false);
}

void ChartScreen::arrange(DisplayObject *root, bool loaded) {
  if (!root)
    return;
  arrangeIn(root, In::Screen, loaded);
  if (MapArea::inst && MapArea::inst->screenRoot() == root)
    arrangeIn(MapArea::inst->MainContainerArea(), In::Container, loaded);
}

void ChartScreen::clear() {
  MapHeader::inst = nullptr;
  TopHeader::inst = nullptr;
  RightMenu::inst = nullptr;
  DateMenu::inst = nullptr;
  DisplayOptions::inst = nullptr;
  PointerPosition::inst = nullptr;
  ZoomMap::inst = nullptr;
  AnimationView::inst = nullptr;
  SunMoon::inst = nullptr;
  ReportPanel::inst = nullptr;
  MapArea::inst = nullptr;
  LatLangLabel::inst = nullptr;
  GPSLocation::inst = nullptr;
  common::Loading::inst = nullptr;
  WelCome::inst = nullptr;
  RangeAndBearing::inst = nullptr;
  TraceRouteReport::inst = nullptr;
  Help::inst = nullptr;
  ToolsMenu::inst = nullptr;
}

#include "ChartScreen.h"

#include "chart/BoatFollow.h"
#include "chart/LatLangLabel.h"
#include "chart/ManageLayer.h"
#include "chart/MapArea.h"
#include "chart/MapHeader.h"
#include "chart/PointerPosition.h"
#include "chart/ZoomMap.h"

#include "gps/GPSLocation.h"
#include "layers/ChromeFill.h"
#include "layers/DateMenu.h"
#include "layers/DatedLayers.h"
#include "layers/DisplayOptions.h"
#include "layers/RightMenu.h"
#include "layers/SeaBadge.h"
#include "layers/SeaPanel.h"
#include "layers/Temperature.h"
#include "layers/TopHeader.h"
#include "login/Region.h"
#include "overlays/ChartOverlays.h"
#include "reports/NightMode.h"
#include "reports/ReportPanel.h"
#include "reports/SunMoon.h"
#include "reports/WelCome.h"
#include "services/ManageFile.h"
#include "services/MapRequest.h"
#include "services/ReadyForSea.h"
#include "tools/AnimationView.h"
#include "tools/Help.h"
#include "tools/Print.h"
#include "tools/RangeAndBearing.h"
#include "tools/ToolsMenu.h"
#include "tools/TraceRouteReport.h"

#include "breaks/BreaksLayer.h"
#include "catchlog/CatchCard.h"
#include "catchlog/CatchForm.h"
#include "catchlog/CatchLog.h"
#include "catchlog/CatchMarkers.h"
#include "catchlog/CatchTable.h"
#include "catchlog/CatchUndo.h"
#include "overlays/HotByteLocation.h"
#include "overlays/HotByteVO.h"

#include "shell/Global.h"
#include "shell/LayerLoading.h"

#include "platform/Anchors.h"
#include "platform/BitmapFilter.h"
#include "platform/DisplayObject.h"
#include "platform/Stage.h"

#include <algorithm>

using platform::DisplayObject;

namespace {
enum class In { Container, Screen };
enum class Raise { InPlace, WhenLoaded };
// At night: chrome in shades of dim red; what lies under the shade (the
// chart, its labels) darker with its colours; the legend keeps its keys in
// the chart's colours; a panel of views gives each of its parts a look.
enum class Night { Shaded, Chrome, Legend, Views };
// Where a panel may rest: anywhere its design puts it, or in the room left of
// the right menu (platform::FitsRoom), so that the menu stays reachable.
enum class Rest { Anywhere, LeftOfMenu };

struct Row {
  const char *name;
  In in;
  Raise raise;
  // The edges of a screen wider or taller than the design that the panel
  // stays on (platform::Anchors); none keeps its design place, top left.
  int edges = 0;
  Night night = Night::Shaded;
  Rest rest = Rest::Anywhere;
};

// Adds a panel to the chart screen root and keeps it in the context.
template <typename Panel> Panel *add(DisplayObject *root, Panel *&slot, Panel *panel) {
  slot = panel;
  root->addChild(panel);
  return panel;
}

// Bottom to top, as stacked once the chart has loaded. Rows raised when
// loaded lie beneath the chart's containers while it loads (in this order)
// and are brought above them, in this order, at the end of loading.
const Row STACK[] = {
    // The chart container's children; the chart proper holds the layers.
    {"OriginalArea", In::Container, Raise::InPlace},
    {"MainArea", In::Container, Raise::InPlace},
    {"BreaksArea", In::Container, Raise::InPlace},
    {"GridArea", In::Container, Raise::InPlace},
    {"BoatArea", In::Container, Raise::InPlace},
    {"MainAreaBMP", In::Container, Raise::InPlace},
    {"BuoysArea", In::Container, Raise::InPlace},
    {"BythymetryArea", In::Container, Raise::InPlace},
    {"HoteByteArea", In::Container, Raise::InPlace},
    {CatchMarkers::AREA, In::Container, Raise::InPlace},
    {"TraceRouteArea", In::Container, Raise::InPlace},
    {"TraceArea", In::Container, Raise::InPlace},
    {"MarkerArea", In::Container, Raise::InPlace},    // the drag marker
    {"CatchSpotArea", In::Container, Raise::InPlace}, // the pin of the catch being logged
    // The chart screen root's children.
    {"SunMoon", In::Screen, Raise::InPlace, 0, Night::Chrome},
    {"MainContainerArea", In::Screen, Raise::InPlace},
    {"LatitudeArea", In::Screen, Raise::InPlace},
    {"LatitudeArea2", In::Screen, Raise::InPlace},
    {"LongitudeArea", In::Screen, Raise::InPlace},
    {"LongitudeArea2", In::Screen, Raise::InPlace},
    // Darkens everything beneath it at night, one fill over the chart window.
    {"NightShade", In::Screen, Raise::InPlace},
    {"TouchLayer", In::Screen, Raise::InPlace},
    {"LayerLoading", In::Screen, Raise::InPlace, platform::Anchors::Bottom, Night::Chrome},
    {"ChromeFill", In::Screen, Raise::InPlace, 0, Night::Chrome},
    {"TopHeader", In::Screen, Raise::WhenLoaded, 0, Night::Legend},
    {"MapHeader", In::Screen, Raise::WhenLoaded, 0, Night::Chrome},
    // A button of the header: every panel that opens lies above it. Its list
    // comes to the top while it is open (ToolsMenu::showList).
    {"ToolsMenu", In::Screen, Raise::WhenLoaded, platform::Anchors::Right, Night::Chrome},
    {"PointerPosition", In::Screen, Raise::WhenLoaded, 0, Night::Chrome},
    {"SeaBadge", In::Screen, Raise::WhenLoaded, 0, Night::Chrome},
    {"ZoomMap", In::Screen, Raise::WhenLoaded, 0, Night::Chrome},
    {"RightMenu", In::Screen, Raise::WhenLoaded, platform::Anchors::Right, Night::Chrome},
    {"DisplayOptions", In::Screen, Raise::WhenLoaded, 0, Night::Chrome},
    {"DateMenu", In::Screen, Raise::WhenLoaded, 0, Night::Chrome},
    {"WelCome", In::Screen, Raise::WhenLoaded, platform::Anchors::Bottom, Night::Views, Rest::LeftOfMenu},
    {"RoutePlaning", In::Screen, Raise::WhenLoaded, platform::Anchors::Bottom, Night::Chrome},
    {"RangeAndBearing", In::Screen, Raise::WhenLoaded, platform::Anchors::Bottom, Night::Chrome},
    {"Animation", In::Screen, Raise::WhenLoaded, platform::Anchors::Bottom, Night::Chrome},
    {"Help", In::Screen, Raise::WhenLoaded, 0, Night::Chrome},
    {"SeaPanel", In::Screen, Raise::WhenLoaded, 0, Night::Chrome},
    {"CatchTable", In::Screen, Raise::WhenLoaded, 0, Night::Chrome},
    {"CatchCard", In::Screen, Raise::WhenLoaded, 0, Night::Chrome},
    {"CatchUndo", In::Screen, Raise::WhenLoaded, 0, Night::Chrome},
    {"CatchForm", In::Screen, Raise::WhenLoaded, 0, Night::Chrome},
};

// The night look's colours: text and icons at this red at most, the chart's
// colours at this share of their brightness.
constexpr quint32 NIGHT_RED = 0xC8301E;
constexpr qreal NIGHT_DIM = 0.55;
// The legend's keys, in the chart's colours. (A legend holding one keeps
// the rest of its drawing in named parts, its background in mcLegendBack,
// so that all of it but the key is shaded.)
const char *const LEGEND_KEYS[] = {"mcBar", "mcBreaksKey", "mcBiteZoneKey"};
// The welcome panel's parts that are white pages of words and lines.
const char *const WHITE_PAGES[] = {"mcPanelBack", "mcChart", "mcBuoyData", "mcHotBiteReport"};

bool holdsKey(const DisplayObject *object) {
  for (const char *key : LEGEND_KEYS)
    if (object->name() == QLatin1StringView(key) || object->findByName(QString::fromLatin1(key)))
      return true;
  return false;
}

// Each part of the legend in red, but its keys dimmed as the chart is; a
// part that holds a key lends its filter to its children.
void legendLook(DisplayObject *object, bool night) {
  const bool key = std::any_of(std::begin(LEGEND_KEYS), std::end(LEGEND_KEYS),
                               [object](const char *k) { return object->name() == QLatin1StringView(k); });
  if (key || !holdsKey(object)) {
    object->setFilters(!night ? QList<platform::BitmapFilter>()
                       : key  ? QList{platform::BitmapFilter::dim(NIGHT_DIM)}
                              : QList{platform::BitmapFilter::shade(NIGHT_RED)});
    return;
  }
  for (DisplayObject *c : object->children())
    legendLook(c, night);
}

// Each part of the panel in dim red; the white pages (dark words and lines
// on white) turned dark first; the written reports as they are lit, so that
// their photographs do not turn into negatives.
void viewsLook(DisplayObject *panel, bool night) {
  for (DisplayObject *part : panel->children()) {
    const bool page = std::any_of(std::begin(WHITE_PAGES), std::end(WHITE_PAGES),
                                  [part](const char *name) { return part->name() == QLatin1StringView(name); });
    part->setFilters(night ? QList{platform::BitmapFilter::shade(NIGHT_RED, page)} : QList<platform::BitmapFilter>());
  }
}

void nightLook(DisplayObject *root, bool night) {
  for (const Row &row : STACK) {
    if (row.in != In::Screen)
      continue;
    DisplayObject *panel = root->childByName(QString::fromLatin1(row.name));
    if (!panel)
      continue;
    if (row.night == Night::Chrome)
      panel->setFilters(night ? QList{platform::BitmapFilter::shade(NIGHT_RED)} : QList<platform::BitmapFilter>());
    else if (row.night == Night::Legend)
      legendLook(panel, night);
    else if (row.night == Night::Views)
      viewsLook(panel, night);
  }
  // The welcome panel's close button lies on the screen root, over the chart screen.
  if (auto *welcome = qobject_cast<WelCome *>(root->childByName(QStringLiteral("WelCome"))))
    if (DisplayObject *close = welcome->closeButton())
      close->setFilters(night ? QList{platform::BitmapFilter::shade(NIGHT_RED)} : QList<platform::BitmapFilter>());
  if (DisplayObject *shade = root->childByName(QStringLiteral("NightShade"))) {
    // Past the window's right and bottom edges whatever the screen's shape:
    // every panel there lies above the shade.
    const QSizeF window = MapArea::windowSize() * 4;
    shade->graphics().clear();
    shade->graphics().beginFill(0x000000, 1 - NIGHT_DIM);
    shade->graphics().drawRect(MapArea::LEFT_MARGIN, MapArea::TOP_MARGIN, window.width(), window.height());
    shade->graphics().endFill();
    shade->setVisibleFlag(night);
  }
}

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

// A session object no chart screen can be built without.
template <typename T> T &required(T *object, const char *what) {
  if (!object)
    qFatal("ChartScreen::build:: the session has no %s", what);
  return *object;
}

// Each panel is kept in the context; the shared instances still point at
// it for the parts that look it up. Panels are made after what they are
// handed; STACK, not this order, stacks them.
void make(DisplayObject *root, ChartScreenContext &s) {
  Temperature &legend = required(s.session.legend, "temperature readout");
  // The screen is the region's, and so are the catches it shows.
  CatchLog &catches = required(s.session.catchLog, "catch log");
  catches.open(CatchLog::folderOf(ManageFile::regionFolder()));
  add(root, s.sunMoon, new SunMoon);
  s.map =
      new MapArea(root, required(s.session.common, "Common"), required(s.session.layerManager, "layer manager"), root);
  s.map->init();
  common::Loading::inst = add(root, s.layerLoading, new common::Loading);
  add(root, s.zoom, new ZoomMap(*s.map, *s.session.common));
  add(root, s.displayOptions, new DisplayOptions);
  add(root, s.dateMenu, new DateMenu(*s.map, legend, *s.layerLoading));
  add(root, s.topHeader, new TopHeader(*s.map, *s.dateMenu, *s.displayOptions, *s.zoom, legend));
  add(root, s.pointer, new PointerPosition);
  add(root, s.mapHeader, new MapHeader(*s.pointer));
  add(root, s.toolsMenu, new ToolsMenu);
  s.gps = new GPSLocation(*s.map, *s.pointer);
  s.follow = new BoatFollow(*s.map, *s.zoom);
  add(root, s.rightMenu, new RightMenu(*s.dateMenu, *s.displayOptions));
  add(root, s.welcome, new WelCome);
  // The tools' cursors lie below every row, in this order.
  add(root, s.rangeAndBearing, new RangeAndBearing(*s.map));
  add(root, s.route, new TraceRouteReport(*s.map));
  add(root, s.animation, new AnimationView(*s.map, *s.session.common, *s.session.animationData));
  add(root, s.help, new Help);
  s.reportPanel = new ReportPanel(*s.welcome);
  auto *shade = new DisplayObject(root);
  shade->setName(QStringLiteral("NightShade"));
  shade->setMouseEnabled(false);
  shade->hide();
  Print::Parts printed;
  printed.map = s.map;
  printed.dates = s.dateMenu;
  printed.legends = s.topHeader;
  printed.sunMoon = s.sunMoon;
  printed.route = s.route;
  printed.welcome = s.welcome;
  printed.hotBites = s.session.hotBiteReport;
  // Paper is printed by day: the night shade is left out with the panels.
  printed.notOnPage1 = {s.topHeader, s.zoom, s.mapHeader, s.rightMenu, s.toolsMenu, s.route, s.welcome, shade};
  printed.region = Region::inst ? Region::inst->SelectedRegion : QString();
  s.print = new Print(printed, s.toolsMenu);
  // The download belongs to the screen's region and goes with its root.
  s.sea = new ReadyForSea(ManageFile::inst, root, root);
  add(root, s.seaPanel, new SeaPanel(*s.sea));
  add(root, s.seaBadge, new SeaBadge(ManageFile::inst));
  s.nightMode = new NightMode(*s.map, *s.displayOptions, s.map);
  s.catchMarkers = new CatchMarkers(*s.map, catches, *s.displayOptions);
  const QString exports = !s.session.catchExportFolder.isEmpty() ? s.session.catchExportFolder
                          : ManageFile::inst                     ? ManageFile::inst->fullPath(QStringLiteral("exports"))
                                                                 : QString();
  add(root, s.catchTable, new CatchTable(catches, exports));
  add(root, s.catchCard, new CatchCard(catches));
  add(root, s.catchUndo, new CatchUndo(catches));
  add(root, s.catchForm, new CatchForm(catches, *s.map));
}

void wireCatches(ChartScreenContext &s) {
  CatchCard *card = s.catchCard;
  QObject::connect(s.catchMarkers, &CatchMarkers::tapped, card, &CatchCard::open);
  QObject::connect(s.catchTable, &CatchTable::rowTapped, card, &CatchCard::open);
  QObject::connect(card, &CatchCard::deleted, s.catchUndo,
                   [undo = s.catchUndo](const QString &, const QString &species) { undo->offer(species); });
  CatchTable *table = s.catchTable;
  QObject::connect(s.displayOptions, &DisplayOptions::catchLogRequested, table, [table, layers = s.displayOptions] {
    layers->hide();
    table->open();
  });
  // A layer of the chart: its button after the breaks', before night mode's.
  QObject::connect(s.map, &MapArea::completed, s.catchMarkers, &CatchMarkers::addButton);
}

// The catch log's form: what it reads the conditions from, the boat, the
// region's species, and the two ways in (the menu and a long press).
void wireCatchForm(ChartScreenContext &s) {
  CatchForm *form = s.catchForm;
  MapArea *map = s.map;
  WelCome *welcome = s.welcome;
  QPointer<MapRequest> request = s.session.mapRequest;
  CatchForm::Sources sources;
  sources.conditions.readout = s.session.legend;
  sources.conditions.breaks = s.breaks;
  sources.conditions.chart = [map] { return map->coordinates(); };
  sources.conditions.sunMoon = [request] {
    return request ? request->MapXml.documentElement().firstChildElement(QStringLiteral("sunmoon")) : QDomElement();
  };
  sources.conditions.tides = [welcome] { return welcome->tideDocument().documentElement(); };
  sources.conditions.today = [welcome, form] {
    const QDateTime loaded = welcome->tideLoadedAt();
    return loaded.isValid() ? form->regionTime(loaded).date() : QDate();
  };
  sources.boat = [gps = QPointer<GPSLocation>(s.gps)]() -> std::optional<QPointF> {
    const std::optional<GPSLocation::Fix> fix = gps ? gps->currentFix() : std::nullopt;
    return fix ? std::optional<QPointF>(QPointF(fix->latitude, fix->longitude)) : std::nullopt;
  };
  sources.species = [hotBites = QPointer<HotByteLocation>(s.session.hotBites)] {
    QStringList out;
    if (hotBites)
      for (const HotByteVO *marker : hotBites->markers())
        out << marker->Title;
    return out;
  };
  form->setSources(std::move(sources));
  QObject::connect(s.rightMenu, &RightMenu::logCatch, form, &CatchForm::logHere);
  QObject::connect(map, &MapArea::navigationChanged, form, [form](LatLangLabel *navigation) {
    QObject::connect(navigation, &LatLangLabel::longPressed, form, &CatchForm::logAt);
  });
  // The table and the card show times as the form writes them.
  const catchlog::ShownTime regionTime = [form](const QDateTime &utc) { return form->regionTime(utc); };
  s.catchTable->setShownTime(regionTime);
  s.catchCard->setShownTime(regionTime);
  // The card's Edit (the card closes itself first).
  QObject::connect(s.catchCard, &CatchCard::editRequested, form, &CatchForm::edit);
}

void wireTools(ChartScreenContext &s) {
  s.route->setRegionName(Region::inst ? Region::inst->SelectedRegion : QString());
  ToolsMenu &menu = *s.toolsMenu;
  menu.addTool(ToolsMenu::RANGE_ENTRY, *s.rangeAndBearing);
  menu.addTool(ToolsMenu::ROUTE_ENTRY, *s.route);
  menu.addTool(ToolsMenu::ANIMATION_ENTRY, *s.animation);
  menu.addTool(ToolsMenu::PRINT_ENTRY, *s.print);
  menu.addTool(ToolsMenu::HELP_ENTRY, *s.help);
}

void wire(DisplayObject *root, ChartScreenContext &s) {
  MapArea *map = s.map;
  QObject::connect(map, &MapArea::navigationChanged, s.pointer, [pointer = s.pointer](LatLangLabel *navigation) {
    QObject::connect(navigation, &LatLangLabel::readout, pointer, &PointerPosition::setPositionTexts);
  });
  map->setButtonContainer(s.displayOptions->Container());
  QObject::connect(map, &MapArea::removeLoading, root, [] {
    if (Global::main)
      Global::main->removeLoading();
  });
  QObject::connect(map, &MapArea::raisePanels, root, [root] { ChartScreen::arrange(root, true); });
  // The first fix brings the readout into view, as the first touch does.
  QObject::connect(map, &MapArea::boatFixed, s.pointer, &PointerPosition::reading);
  s.mapHeader->setReadoutShown(s.pointer->isVisible());
  QObject::connect(s.pointer, &PointerPosition::shownChanged, s.mapHeader, &MapHeader::setReadoutShown);
  QObject::connect(map, &MapArea::startGps, s.gps, &GPSLocation::init);
  s.mapHeader->setFollowLook(s.follow->available(), s.follow->isOn());
  QObject::connect(s.mapHeader, &MapHeader::followTapped, s.follow, &BoatFollow::toggle);
  QObject::connect(s.follow, &BoatFollow::changed, s.mapHeader, &MapHeader::setFollowLook);
  ChartOverlays::wire(*map, *s.session.hotBites, *s.session.buoys, *s.session.depths);
  Temperature &legend = *s.session.legend;
  DatedLayers::wire({.map = *map,
                     .layers = required(s.session.layerManager, "layer manager"),
                     .legend = legend,
                     .header = *s.topHeader,
                     .readout = *s.pointer,
                     .dates = *s.dateMenu,
                     .menu = *s.rightMenu});
  // The breaks layer reads the chart; the chart knows nothing of it.
  s.breaks = BreaksLayer::wire(*map, *s.dateMenu, *s.displayOptions, legend);
  // The legend's key of the breaks follows what the layer draws.
  if (BreaksLayer *breaks = s.breaks; breaks && s.topHeader) {
    TopHeader *header = s.topHeader;
    QObject::connect(breaks, &BreaksLayer::keyChanged, header, [breaks, header] {
      QStringList drift;
      if (breaks->drift())
        for (const BreaksLayer::Dated &d : breaks->dates())
          drift << d.label;
      header->setBreaksKey(breaks->shown(), drift);
    });
  }
  wireTools(s);
  s.welcome->attachReports(*s.session.hotBiteReport, *s.session.buoyReport);
  QObject::connect(map, &MapArea::sendSecondaryRequests, s.welcome, &WelCome::sendReportRequests);
  if (Region::inst)
    s.mapHeader->setSelectedRegion(Region::inst->SelectedRegion);
  QObject::connect(s.mapHeader, &MapHeader::backRequested, s.mapHeader, [] {
    if (Region::inst)
      Region::inst->show();
  });
  if (MapRequest *request = s.session.mapRequest) {
    QObject::connect(request, &MapRequest::configureMapArea, map,
                     [map, request] { map->configureMapArea(request->MapXml); });
    QObject::connect(map, &MapArea::handOutSections, request, [request] {
      request->loadHotByteLocation();
      request->loadBuoysLocation();
      request->loadSSTAndCHLLayers();
      request->loadBathymetryLocation();
    });
    DateMenu *dates = s.dateMenu;
    QObject::connect(request, &MapRequest::dateLayersData, dates,
                     [dates](const QString &family, const QDomElement &section) {
                       dates->Data = section;
                       dates->bind(family);
                     });
    QObject::connect(request, &MapRequest::startOfflineStorage, dates, &DateMenu::startOfflineStorage);
    // A pass that has run through may let the images of the replaced document go.
    QObject::connect(dates, &DateMenu::storageProgress, request, [request, dates](int done, int total) {
      if (done == total && !dates->storing())
        request->sweepImages();
    });
    ChartOverlays::connectSections(*request, *map, *s.session.hotBites, *s.session.buoys, *s.session.depths);
    SunMoon *sunMoon = s.sunMoon;
    NightMode *night = s.nightMode;
    QObject::connect(map, &MapArea::updateSunMoon, sunMoon, [sunMoon, night, request] {
      sunMoon->update(request->MapXml.documentElement().firstChildElement(QStringLiteral("sunmoon")));
      night->setDayLight(sunMoon->dayLight());
    });
  }
  wireCatches(s);
  SunMoon *sunMoon = s.sunMoon;
  NightMode *night = s.nightMode;
  // Its buttons come last in the layers panel, after the breaks'.
  QObject::connect(map, &MapArea::completed, night, &NightMode::addButtons);
  QObject::connect(night, &NightMode::changed, root, [root](bool on) { nightLook(root, on); });
  nightLook(root, night->isNight());
  RightMenu *menu = s.rightMenu;
  menu->attachReportPanel(s.reportPanel);
  QObject::connect(s.reportPanel, &ReportPanel::hideAllPopup, menu, &RightMenu::hideAllPopup);
  menu->attachSunMoon(sunMoon);
  QObject::connect(sunMoon, &SunMoon::closeTapped, menu, &RightMenu::resetSelected);
  SeaPanel *seaPanel = s.seaPanel;
  QObject::connect(s.displayOptions, &DisplayOptions::seaRequested, seaPanel, [seaPanel, layers = s.displayOptions] {
    layers->hide();
    seaPanel->open();
  });
  wireCatchForm(s);
  SeaBadge *badge = s.seaBadge;
  ReadyForSea *sea = s.sea;
  QObject::connect(sea, &ReadyForSea::stateChanged, badge, &SeaBadge::refresh);
  // Once the chart is in, a download a restart cut short goes on.
  QObject::connect(map, &MapArea::raisePanels, sea, [sea, badge] {
    badge->refresh();
    if (!Global::OfflineMode)
      sea->resume();
  });
}

// The panels of the table that keep to an edge of a screen of another
// shape or rest left of the right menu, and the header's and the right
// menu's colours carried into the room.
void anchor(DisplayObject *root, platform::Stage &stage, const RightMenu *menu) {
  new ChromeFill(stage, root);
  auto *anchors = new platform::Anchors(stage, root);
  for (const Row &row : STACK)
    if (row.edges && row.in == In::Screen)
      anchors->anchor(root->childByName(QString::fromLatin1(row.name)), row.edges);
  // The screen in the root's coordinates, up to the menu's column.
  const auto leftOfMenu = [root, st = &stage, menu = QPointer<const RightMenu>(menu)] {
    const QRectF screen(root->mapFromScene(QPointF(0, 0)),
                        root->mapFromScene(QPointF(st->designSize().width(), st->designSize().height())));
    QRectF room = screen;
    if (menu)
      room.setRight(std::min(screen.right(), menu->leftEdge()));
    return room;
  };
  for (const Row &row : STACK)
    if (row.rest == Rest::LeftOfMenu && row.in == In::Screen)
      anchors->fit(root->childByName(QString::fromLatin1(row.name)), leftOfMenu);
}
} // namespace

ChartScreenContext ChartScreen::build(DisplayObject *root, const ChartSession &session) {
  if (!session.common || !session.animationData)
    qFatal("ChartScreen::build::the session has no chart area or animation request");
  if (!session.hotBites || !session.buoys || !session.depths || !session.hotBiteReport || !session.buoyReport)
    qFatal("ChartScreen::build::the session has no overlays or reports");
  ChartScreenContext context;
  context.session = session;
  make(root, context);
  wire(root, context);
  if (session.stage)
    anchor(root, *session.stage, context.rightMenu);
  arrange(root, false);
  return context;
}

void ChartScreen::arrange(DisplayObject *root, bool loaded) {
  if (!root)
    return;
  arrangeIn(root, In::Screen, loaded);
  // The canvas's chart container, a row of the table itself.
  arrangeIn(root->childByName(QStringLiteral("MainContainerArea")), In::Container, loaded);
}

void ChartScreen::clear() { common::Loading::inst = nullptr; }

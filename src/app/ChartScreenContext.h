#pragma once

#include <QString>

class AnimationDataRequest;
class AnimationView;
class BoatFollow;
class BreaksLayer;
class BuoysLocation;
class BuoysReport;
class BythemetryLocation;
class CatchCard;
class CatchForm;
class CatchLog;
class CatchMarkers;
class CatchTable;
class CatchUndo;
class Common;
class DateMenu;
class DisplayOptions;
class GPSLocation;
class Help;
class HotByteLocation;
class HoteByteReport;
class ManageLayer;
class MapArea;
class MapHeader;
class MapRequest;
class NightMode;
class PointerPosition;
class Print;
class RangeAndBearing;
class ReadyForSea;
class ReportPanel;
class RightMenu;
class SeaBadge;
class SeaPanel;
class SunMoon;
class Temperature;
class ToolsMenu;
class TopHeader;
class TraceRouteReport;
class WelCome;
class ZoomMap;
namespace common {
class Loading;
}
namespace platform {
class Stage;
}

// The objects of a session (one draw() of the start-up chain) that a chart
// screen uses. The composition root makes them and hands them to every
// chart screen of the session; the chart tests and the benchmark make their
// own. Not owned: they are children of the session object.
struct ChartSession {
  // The screen whose shape the panels keep to; none keeps the design's.
  platform::Stage *stage = nullptr;
  Common *common = nullptr;
  ManageLayer *layerManager = nullptr;
  Temperature *legend = nullptr;
  MapRequest *mapRequest = nullptr;
  AnimationDataRequest *animationData = nullptr;
  HotByteLocation *hotBites = nullptr;
  BuoysLocation *buoys = nullptr;
  BythemetryLocation *depths = nullptr;
  HoteByteReport *hotBiteReport = nullptr;
  BuoysReport *buoyReport = nullptr;
  // The user's catches; each chart screen opens it on its region's folder.
  CatchLog *catchLog = nullptr;
  // Where the catch log's export goes; none: "exports" in the store.
  QString catchExportFolder;
};

// One chart screen: the session's objects it was built with and what
// ChartScreen::build() made for it, handed to each part that needs another
// instead of being looked up. Not owned: everything made is in the screen
// root's display tree (the canvas is a QObject child of it, the GPS
// component one of the canvas) and goes with the root, so a context is valid
// while its root lives.
struct ChartScreenContext {
  ChartSession session;

  MapArea *map = nullptr;
  SunMoon *sunMoon = nullptr;
  common::Loading *layerLoading = nullptr;
  TopHeader *topHeader = nullptr;
  MapHeader *mapHeader = nullptr;
  ToolsMenu *toolsMenu = nullptr;
  PointerPosition *pointer = nullptr;
  ZoomMap *zoom = nullptr;
  GPSLocation *gps = nullptr;
  BoatFollow *follow = nullptr;
  RightMenu *rightMenu = nullptr;
  DisplayOptions *displayOptions = nullptr;
  DateMenu *dateMenu = nullptr;
  WelCome *welcome = nullptr;
  TraceRouteReport *route = nullptr;
  RangeAndBearing *rangeAndBearing = nullptr;
  AnimationView *animation = nullptr;
  Help *help = nullptr;
  Print *print = nullptr;
  ReportPanel *reportPanel = nullptr;
  BreaksLayer *breaks = nullptr;
  ReadyForSea *sea = nullptr;
  SeaPanel *seaPanel = nullptr;
  SeaBadge *seaBadge = nullptr;
  NightMode *nightMode = nullptr;
  CatchMarkers *catchMarkers = nullptr;
  CatchTable *catchTable = nullptr;
  CatchCard *catchCard = nullptr;
  CatchUndo *catchUndo = nullptr;
  CatchForm *catchForm = nullptr;
};

#pragma once

#include "ChartFollowers.h"
#include "Coordinates.h"

#include "platform/DisplayObject.h"

#include <QDomDocument>
#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>

class ChartBitmapCache;
class Common;
class ImageUrlLoader;
class LatLangLabel;
class ManageLayer;
class MapAreaVO;
class MyRadioButton;
class UIEvent;

// The chart window: the fixed stack of containers in the chart screen root,
// the layer records of the map section and their strictly sequential image
// loading, then the completion sequence that starts the rest of the screen.
//
// Ownership: one canvas per chart screen, made by the chart-screen
// builder; its containers are children of the chart screen root and go with
// it. The records live in MainArea. The session's Common, which it writes the
// chart's geometry into, and its layer manager, which it attaches itself to
// and whose switches its layer buttons call, outlive the screen (a logout
// takes the screen first).
class MapArea : public QObject {
  Q_OBJECT
public:
  static constexpr int TOP_MARGIN = 3;
  static constexpr int LEFT_MARGIN = 3;
  static constexpr qreal AREA_WIDTH = 425;

  MapArea(platform::DisplayObject *screenRoot, Common &common, ManageLayer &layers, QObject *parent = nullptr);
  ~MapArea() override;

  void init();
  void configureMapArea(const QDomDocument &mapXml);
  void loadImages();
  // Replaces a layer's picture. The old one stays until the new one is
  // placed, and stays for good when none comes; done (if given) hears which,
  // before the readout re-samples. A picture that arrives after a later load
  // of the same record was placed is dropped, and done is not called.
  using LayerLoaded = std::function<void(bool placed)>;
  void loadLayerImage(const QString &name, const QString &path, const QString &storeName, LayerLoaded done = {});
  MapAreaVO *getSelectedMapArea() const;
  void setZoomLayerVisible(bool on);
  // Switches a container of a layer on or off; while a zoom hides it, it
  // takes that state when the zoom ends.
  void setLayerShown(platform::DisplayObject *container, bool show);
  // The chart container and the touch surface take a committed zoom scale;
  // both stay clipped to the window in design pixels.
  void setChartScale(qreal scale);
  // The boat at a position in signed degrees (north and east positive). Its
  // diagnostic line goes with every fix only while the console is shown;
  // hidden, at most one each BOAT_LINE_MS.
  void updateBoatIconPosition(bool show, qreal latitude, qreal longitude);
  void updateBoatIconSize();
  static constexpr int BOAT_LINE_MS = 10000;

  platform::DisplayObject *screenRoot() const { return m_root; }
  platform::DisplayObject *MainContainerArea() const { return m_container; }
  ChartBitmapCache *MainArea() const { return m_mainArea; }
  QPainterPath MaskArea() const;
  platform::DisplayObject *MainAreaBMP() const { return m_mainAreaBMP; }
  platform::DisplayObject *TouchLayer() const { return m_touchLayer; }
  platform::DisplayObject *TouchSurface() const { return m_touchSurface; }
  platform::DisplayObject *OriginalArea() const { return m_originalArea; }
  platform::DisplayObject *GridArea() const { return m_gridArea; }
  platform::DisplayObject *BoatArea() const { return m_boatArea; }
  platform::DisplayObject *BreaksArea() const { return m_breaksArea; }
  platform::DisplayObject *BuoysArea() const { return m_buoysArea; }
  platform::DisplayObject *BythymetryArea() const { return m_bythymetryArea; }
  platform::DisplayObject *HoteByteArea() const { return m_hoteByteArea; }
  platform::DisplayObject *LatitudeArea() const { return m_latitudeArea; }
  platform::DisplayObject *LatitudeArea2() const { return m_latitudeArea2; }
  platform::DisplayObject *LongitudeArea() const { return m_longitudeArea; }
  platform::DisplayObject *LongitudeArea2() const { return m_longitudeArea2; }
  // Where the measuring and route tools draw their marks; followers like the
  // overlays, taking no touches until a tool picks.
  platform::DisplayObject *TraceArea() const { return m_traceArea; }
  // The follower that holds the readout's marker.
  platform::DisplayObject *MarkerArea() const { return m_markerArea; }
  platform::DisplayObject *TraceRouteArea() const { return m_traceRouteArea; }
  platform::DisplayObject *BoatIcon() const { return m_boat; }
  const QList<MapAreaVO *> &LayerArray() const { return m_layers; }
  // The first record of that name, or none.
  MapAreaVO *layerByName(const QString &name) const;
  // The chart's navigation and coordinates, made anew by each map document
  // (navigationChanged); none before the first.
  LatLangLabel *navigation() const;
  // Chart position against signed degrees, as a value; an empty grid before
  // the first map document.
  Coordinates coordinates() const;
  // What follows the chart proper's pan and redraws for its scale: the grid,
  // the overlays and the boat; an overlay registers its redraw here.
  ChartFollowers &followers() { return m_followers; }
  const ChartFollowers &followers() const { return m_followers; }
  // The display-options list the layer buttons go into.
  void setButtonContainer(platform::DisplayObject *container) { m_buttonContainer = container; }
  // Places a layer button below the ones placed so far.
  void addButton(MyRadioButton *button);

  // The window's size: the layout MapAreaBG2 at 3:2, with all the room the
  // screen has beyond the 480 x 320 design.
  static QSizeF windowSize();
  static QSizeF designWindowSize(); // the layout's own, at 3:2
  // The window's centre on the chart screen root.
  static QPointF windowCentre();
  // Lays the window out again for the screen's size as it is now: the
  // chart keeps its centre and scale, the coordinate strips their edges.
  void relayout();
  // Clips an object to the window, in its own coordinates as they are now.
  void clipToWindow(platform::DisplayObject *object) const;
  // Whether a pointer at a screen point is the chart's: no control lies over
  // the chart window there (what the stage's hit test finds is the chart
  // container or something in it, or the touch layer).
  bool takesPointerAt(const QPointF &stagePos) const;
  bool isComplete() const { return m_complete; }
  int processedCount() const { return m_processed; }
  int imageCount() const { return m_withImage; }

signals:
  // The end of loading, in this order: the loading overlay is to go; the
  // map-data request is to hand out its other sections (overlays, dated
  // layers, bathymetry); the sun and moon, the temperature palette, the tide
  // and report requests are to start; the panels are to be brought above the
  // chart (the chart screen's stack); the position source is to start.
  void removeLoading();
  void handOutSections();
  void updateSunMoon();
  void initTemperature();
  void sendSecondaryRequests();
  void raisePanels();
  void startGps();
  // Layer values for the temperature readout.
  void sstRange(const QString &min, const QString &max);
  void cfsstRange(const QString &min, const QString &max);
  // A layer's picture arrived: the base "sstlayer", and every replaced one.
  void sampledLayer(MapAreaVO *record);
  void completed();
  // A fix placed the boat, at this position in signed degrees.
  void boatFixed(qreal latitude, qreal longitude);
  void navigationChanged(LatLangLabel *navigation);
  // A map document's layer records are made and their loading has begun:
  // the zoom control takes its working step.
  void configured();

private:
  qint64 m_lastBoatLine = -1; // on the one clock; -1 before the first
  platform::DisplayObject *windowCopy(const QString &name, platform::DisplayObject *parent, bool inRoot);
  void drawTouchSurface();
  void fitBackground();
  void addLayerButton(MapAreaVO *record);
  void loadBasicMap(MapAreaVO *record);
  void onBasicMapLoaded_EH(const UIEvent &event);
  void onLayerImageLoaded_EH(const UIEvent &event, quint64 serial, const LayerLoaded &done);
  void placeImage(MapAreaVO *record, platform::Bitmap *picture);
  void complete();
  QList<platform::DisplayObject *> hiddenByZoom() const;
  // Whether the chart (or the zoom snapshot) hides the whole window.
  bool windowCovered() const;

  platform::DisplayObject *m_root;
  Common &m_common;
  ManageLayer &m_layerManager;
  platform::DisplayObject *m_container = nullptr;
  ChartBitmapCache *m_mainArea = nullptr;
  platform::DisplayObject *m_originalArea = nullptr;
  platform::DisplayObject *m_gridArea = nullptr;
  platform::DisplayObject *m_boatArea = nullptr;
  platform::DisplayObject *m_breaksArea = nullptr;
  platform::DisplayObject *m_mainAreaBMP = nullptr;
  platform::DisplayObject *m_buoysArea = nullptr;
  platform::DisplayObject *m_bythymetryArea = nullptr;
  platform::DisplayObject *m_hoteByteArea = nullptr;
  platform::DisplayObject *m_traceArea = nullptr;
  platform::DisplayObject *m_markerArea = nullptr;
  platform::DisplayObject *m_traceRouteArea = nullptr;
  platform::DisplayObject *m_latitudeArea = nullptr;
  platform::DisplayObject *m_latitudeArea2 = nullptr;
  platform::DisplayObject *m_longitudeArea = nullptr;
  platform::DisplayObject *m_longitudeArea2 = nullptr;
  platform::DisplayObject *m_touchLayer = nullptr;
  platform::DisplayObject *m_touchSurface = nullptr;
  platform::DisplayObject *m_boat = nullptr;
  QPointer<platform::DisplayObject> m_buttonContainer;
  QPointer<LatLangLabel> m_navigation;
  QSizeF m_laidOut; // the window's size the layout was made for
  ChartFollowers m_followers;
  // While a zoom shows its snapshot: the containers it hid and whether each
  // is to be shown again.
  QHash<platform::DisplayObject *, bool> m_shownAfterZoom;

  QDomElement m_map;
  QList<MapAreaVO *> m_layers;
  int m_processed = 0;
  int m_withImage = 0;
  int m_imagesStarted = 0;
  qreal m_buttonY = 0;
  bool m_complete = false;
  QPointer<ImageUrlLoader> m_baseLoader;
  // Replacements in the order asked, and the latest placed per record.
  quint64 m_replacements = 0;
  QHash<const MapAreaVO *, quint64> m_placed;
};

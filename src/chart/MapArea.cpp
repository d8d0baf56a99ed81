#include "MapArea.h"

#include "ChartBitmapCache.h"
#include "ChartSnapshot.h"
#include "Common.h"
#include "LatLangLabel.h"
#include "ManageLayer.h"
#include "MapAreaVO.h"

#include "services/ImageUrlLoader.h"
#include "services/Paths.h"
#include "widgets/MyRadioButton.h"

#include "shell/DebugWindow.h"
#include "shell/Events.h"
#include "shell/PreloaderLoading.h"

#include "platform/Assets.h"
#include "platform/Clock.h"
#include "platform/DocNumber.h"
#include "platform/Stage.h"

#include <QPixmapCache>

using platform::DisplayObject;

namespace {
// Markers and labels keep their own bitmaps in Qt's pixmap cache; its
// default is smaller than one window of them at tablet resolution.
constexpr int PIXMAP_CACHE_KB = 64 * 1024;

DisplayObject *background(DisplayObject *copy) { return copy ? copy->childAt(0) : nullptr; }
} // namespace

MapArea::MapArea(DisplayObject *screenRoot, Common &common, ManageLayer &layers, QObject *parent) :
    QObject(parent), m_root(screenRoot), m_common(common), m_layerManager(layers) {
  m_layerManager.attach(*this);
  if (QPixmapCache::cacheLimit() < PIXMAP_CACHE_KB)
    QPixmapCache::setCacheLimit(PIXMAP_CACHE_KB);
}

MapArea::~MapArea() = default;

QSizeF MapArea::designWindowSize() {
  static const QSizeF size = [] {
    DisplayObject probe;
    platform::Assets::build(&probe, QStringLiteral("MapAreaBG2"));
    QRectF r = probe.contentBounds();
    return r.isEmpty() ? QSizeF(AREA_WIDTH, 276) : r.size();
  }();
  return size;
}

QSizeF MapArea::windowSize() {
  const platform::Stage *stage = platform::Stage::instance();
  return stage ? designWindowSize() + stage->extraSize() : designWindowSize();
}

QPointF MapArea::windowCentre() {
  const QSizeF s = windowSize();
  return {s.width() / 2 + LEFT_MARGIN, s.height() / 2 + TOP_MARGIN};
}

void MapArea::drawTouchSurface() {
  const QSizeF s = windowSize();
  m_touchSurface->graphics().clear();
  m_touchSurface->graphics().beginFill(0xFF0000, 0);
  m_touchSurface->graphics().drawRect(-(s.width() + 100) / 2, -(s.height() + 100) / 2, 2 * s.width(), 2 * s.height());
  m_touchSurface->graphics().endFill();
}

void MapArea::fitBackground() {
  DisplayObject *bg = background(m_container);
  if (!bg)
    return;
  // The window's own background fills it, centred as the copy is.
  const QSizeF s = windowSize();
  bg->setWidth(s.width());
  bg->setHeight(s.height());
  bg->setPos(bg->pos() - bg->mapRectToParent(bg->contentBounds()).center());
}

void MapArea::relayout() {
  if (!m_container)
    return;
  const QSizeF s = windowSize();
  if (s == m_laidOut)
    return;
  const QPointF centre = windowCentre();
  const QPointF shift = centre - m_container->pos();
  const qreal bottomShift = s.height() - m_laidOut.height();
  m_laidOut = s;
  // The chart's centre stays at the window's centre, at its scale.
  m_container->setPos(centre);
  m_touchLayer->setPos(centre);
  drawTouchSurface();
  fitBackground();
  // The latitude labels stay at the window's left edge and follow the
  // chart up and down; the longitude labels stay at its bottom edge.
  for (DisplayObject *strip : {m_latitudeArea, m_latitudeArea2})
    strip->setY(strip->y() + shift.y());
  for (DisplayObject *strip : {m_longitudeArea, m_longitudeArea2})
    strip->setPos(strip->x() + shift.x(), strip->y() + bottomShift);
  for (DisplayObject *object :
       {m_container, m_touchLayer, m_latitudeArea, m_latitudeArea2, m_longitudeArea, m_longitudeArea2})
    clipToWindow(object);
  if (m_navigation)
    m_navigation->windowResized();
}

QPainterPath MapArea::MaskArea() const {
  QSizeF s = windowSize();
  QPainterPath p;
  p.addRect(QRectF(-s.width() / 2, -s.height() / 2, s.width(), s.height()));
  return p;
}

void MapArea::clipToWindow(DisplayObject *object) const {
  if (!object || !m_root)
    return;
  QSizeF s = windowSize();
  QRectF window(LEFT_MARGIN, TOP_MARGIN, s.width(), s.height());
  // The window in the root, taken into the object's own coordinates.
  QTransform toRoot;
  for (const DisplayObject *o = object; o && o != m_root; o = o->parentObject())
    toRoot = toRoot * (o->transform() * QTransform::fromTranslate(o->x(), o->y()));
  object->setMaskRect(toRoot.inverted().mapRect(window));
}

bool MapArea::takesPointerAt(const QPointF &stagePos) const {
  platform::Stage *stage = platform::Stage::instance();
  if (!stage || !m_container)
    return false;
  DisplayObject *hit = stage->root()->hitTarget(stagePos);
  return hit && (hit == m_container || m_container->isAncestorOf(hit) || hit == m_touchLayer ||
                 (m_touchLayer && m_touchLayer->isAncestorOf(hit)));
}

DisplayObject *MapArea::windowCopy(const QString &name, DisplayObject *parent, bool inRoot) {
  auto *copy = new DisplayObject;
  platform::Assets::build(copy, QStringLiteral("MapAreaBG2"));
  copy->setName(name);
  // A transparent background is no target: over the chart it would take the
  // presses meant for the chart proper below it.
  if (DisplayObject *bg = background(copy)) {
    bg->setAlpha(0);
    bg->setMouseEnabled(false);
  }
  QSizeF s = windowSize();
  if (inRoot)
    copy->setPos(s.width() / 2 + LEFT_MARGIN, s.height() / 2 + TOP_MARGIN);
  parent->addChild(copy);
  return copy;
}

void MapArea::init() {
  m_container = windowCopy(QStringLiteral("MainContainerArea"), m_root, true);
  // Under an opaque chart the background is not drawn at all: a pan frame
  // then blits one picture for the window.
  if (DisplayObject *bg = background(m_container)) {
    bg->setAlpha(0.3);
    bg->setMouseEnabled(true);
    bg->setOcclusionTest([this] { return windowCovered(); });
  }
  fitBackground();
  clipToWindow(m_container);
  // Under an opaque chart the window's background is not filled either.
  if (platform::Stage *stage = platform::Stage::instance())
    stage->setBackgroundCover(this, [this, stage]() -> QRectF {
      if (!m_container || m_container->scene() != stage->scene() || !m_container->isVisible() ||
          m_container->effectiveOpacity() < 1 || !windowCovered())
        return {};
      const DisplayObject *shown = m_mainArea->isVisible() ? static_cast<DisplayObject *>(m_mainArea) : m_mainAreaBMP;
      if (shown->effectiveOpacity() < 1)
        return {};
      return m_container->sceneTransform().mapRect(m_container->maskPath().boundingRect());
    });

  m_originalArea = new DisplayObject(m_container);
  m_originalArea->setName(QStringLiteral("OriginalArea"));
  m_originalArea->setMouseEnabled(false);

  m_mainArea = new ChartBitmapCache;
  platform::Assets::build(m_mainArea, QStringLiteral("MapAreaBG2"));
  m_mainArea->setName(QStringLiteral("MainArea"));
  if (DisplayObject *bg = background(m_mainArea))
    bg->setAlpha(0);
  m_container->addChild(m_mainArea);

  m_hoteByteArea = windowCopy(QStringLiteral("HoteByteArea"), m_container, false);
  m_bythymetryArea = windowCopy(QStringLiteral("BythymetryArea"), m_container, false);
  m_buoysArea = windowCopy(QStringLiteral("BuoysArea"), m_container, false);
  m_gridArea = windowCopy(QStringLiteral("GridArea"), m_container, false);
  m_boatArea = windowCopy(QStringLiteral("BoatArea"), m_container, false);
  m_breaksArea = windowCopy(QStringLiteral("BreaksArea"), m_container, false);
  m_breaksArea->hide();
  for (DisplayObject *area : {m_hoteByteArea, m_bythymetryArea, m_buoysArea, m_boatArea, m_breaksArea})
    area->setMouseEnabled(false);
  m_gridArea->setMouseEnabled(false);
  m_gridArea->setMouseChildren(false);
  // The grid moves with the chart: its tiles carry it, and a pan frame does
  // not draw every line again over the chart. (During a zoom the snapshot
  // lies over the grid's place in the stack.)
  m_mainArea->addRider(m_gridArea);
  m_traceRouteArea = windowCopy(QStringLiteral("TraceRouteArea"), m_container, false);
  m_traceArea = windowCopy(QStringLiteral("TraceArea"), m_container, false);
  m_markerArea = windowCopy(QStringLiteral("MarkerArea"), m_container, false);
  for (DisplayObject *area : {m_traceRouteArea, m_traceArea, m_markerArea})
    area->setMouseEnabled(false);
  m_markerArea->setMouseChildren(false);
  m_mainAreaBMP = new DisplayObject(m_container);
  m_mainAreaBMP->setName(QStringLiteral("MainAreaBMP"));
  m_mainAreaBMP->setMouseEnabled(false);
  m_mainAreaBMP->setMouseChildren(false);
  m_mainAreaBMP->hide();

  m_latitudeArea = windowCopy(QStringLiteral("LatitudeArea"), m_root, true);
  m_latitudeArea2 = windowCopy(QStringLiteral("LatitudeArea2"), m_root, true);
  m_longitudeArea = windowCopy(QStringLiteral("LongitudeArea"), m_root, true);
  m_longitudeArea2 = windowCopy(QStringLiteral("LongitudeArea2"), m_root, true);
  // The latitude labels lie at the window's left edge, the longitude
  // labels at its bottom edge, wherever the window's centre is.
  const QSizeF extra = windowSize() - designWindowSize();
  for (DisplayObject *strip : {m_latitudeArea, m_latitudeArea2})
    strip->setX(strip->x() - extra.width() / 2);
  for (DisplayObject *strip : {m_longitudeArea, m_longitudeArea2})
    strip->setY(strip->y() + extra.height() / 2);
  for (DisplayObject *strip : {m_latitudeArea, m_latitudeArea2, m_longitudeArea, m_longitudeArea2}) {
    strip->setMouseEnabled(false);
    strip->setMouseChildren(false);
    clipToWindow(strip);
  }

  m_touchLayer = new DisplayObject(m_root);
  m_touchLayer->setName(QStringLiteral("TouchLayer"));
  m_touchLayer->setPos(m_container->pos());
  m_touchSurface = new DisplayObject(m_touchLayer);
  m_touchSurface->setName(QStringLiteral("TouchSurface"));
  drawTouchSurface();
  m_touchLayer->hide();
  clipToWindow(m_touchLayer);

  m_boat = platform::Assets::create(QStringLiteral("BoatIcon"), m_boatArea);
  m_boat->setMouseEnabled(false);
  m_boat->hide();
  m_boatArea->hide();

  for (DisplayObject *follower :
       {m_gridArea, m_hoteByteArea, m_buoysArea, m_bythymetryArea, m_traceRouteArea, m_traceArea, m_markerArea})
    m_followers.add(follower);
  m_followers.add(m_boatArea, [this](qreal) { updateBoatIconSize(); });

  m_laidOut = windowSize();
  if (platform::Stage *stage = platform::Stage::instance())
    connect(stage, &platform::Stage::designResized, this, &MapArea::relayout);
}

void MapArea::configureMapArea(const QDomDocument &mapXml) {
  m_processed = 0;
  m_withImage = 0;
  m_imagesStarted = 0;
  m_map = mapXml.documentElement().firstChildElement(QStringLiteral("map"));

  // The document's size is applied and then replaced: the chart is always
  // 425 wide with the window's proportions.
  if (DisplayObject *bg = background(m_mainArea)) {
    auto size = [this](const char *name) {
      const QString text = m_map.firstChildElement(QString::fromLatin1(name)).text();
      const platform::DocNumber n = platform::DocNumber::read(text, platform::numbers::ChartSize);
      if (!n.ok() && n.fault() != platform::DocNumber::Fault::Empty)
        DebugWindow::write(u"\nMapArea::configureMapArea::" + QString::fromLatin1(name) + u" ignored: " + n.problem());
      return n.value();
    };
    const qreal w = size("width"), h = size("height");
    if (w > 0)
      bg->setWidth(w);
    if (h > 0)
      bg->setHeight(h);
    bg->setWidth(AREA_WIDTH);
    bg->setScaleY(bg->scaleX());
  }
  m_common.setAreaWidth(m_mainArea->width());
  m_common.setAreaHeight(m_mainArea->height());
  m_common.setAreaX(0);
  m_common.setAreaY(0);
  QRectF bounds = m_mainArea->contentBounds();
  m_mainArea->setChartRect(bounds);

  QDomElement layers = m_map.firstChildElement(QStringLiteral("layers"));
  for (QDomElement e = layers.firstChildElement(QStringLiteral("layer")); !e.isNull();
       e = e.nextSiblingElement(QStringLiteral("layer"))) {
    auto *record = new MapAreaVO(e);
    m_layers.append(record);
    DebugWindow::write(QStringLiteral("MapArea::layerlist::") + record->elementText() + QStringLiteral("::"));
    if (!record->Path.isEmpty())
      ++m_withImage;
  }
  // Stored images stay until each is replaced; the map-data request drops
  // those the document no longer lists once the load is done.
  // Each layer that arrives is drawn in on frame ticks, so the screen keeps
  // drawing while the chart loads.
  m_mainArea->setRedrawOnTicks(true);
  loadImages();
  emit configured();
}

void MapArea::loadImages() {
  if (m_processed < m_layers.size() && m_imagesStarted < m_withImage) {
    // The ordinal of the next layer with an image.
    int k = m_imagesStarted + 1;
    preloader::Loading::message(QStringLiteral("Loading images ") + QString::number(k) + QStringLiteral(" of ") +
                                QString::number(m_withImage));
  }
  if (m_processed >= m_layers.size()) {
    complete();
    return;
  }
  MapAreaVO *record = m_layers.at(m_processed);
  platform::Assets::build(record, QStringLiteral("MapAreaBG2"));
  if (DisplayObject *bg = background(record))
    bg->setAlpha(0);
  QRectF own = record->contentBounds();
  QRectF area = m_mainArea->contentBounds();
  if (own.width() > 0 && own.height() > 0) {
    record->setScaleX(area.width() / own.width());
    record->setScaleY(area.height() / own.height());
  }
  m_mainArea->addChild(record);
  record->setMouseEnabled(false);
  record->setMouseChildren(false);
  record->setVisibleFlag(!record->Active.isEmpty());

  if (record->Name == u"latlong") {
    auto text = [this](const char *name) { return m_map.firstChildElement(QString::fromLatin1(name)).text(); };
    m_common.setLatitude(text("startlat"), text("endlat"));
    m_common.setLongitude(text("startlong"), text("endlong"));
    if (m_navigation)
      m_navigation->deleteLater();
    m_navigation =
        new LatLangLabel(*this, m_common, text("startlong"), text("endlong"), text("startlat"), text("endlat"));
    emit navigationChanged(m_navigation);
  }
  if (record->Name == u"hotebytelocation")
    record->Area = m_hoteByteArea;
  else if (record->Name == u"buyos")
    record->Area = m_buoysArea;
  if (record->Name == u"cfsstimage")
    emit cfsstRange(record->Min, record->Max);
  else if (record->Name == u"sstlayer")
    emit sstRange(record->Min, record->Max);

  if (record->Active == u"false") {
    record->hide();
    if (record->Area)
      record->Area->hide();
  } else {
    addLayerButton(record);
  }

  if (!record->Path.isEmpty() && record->Path != u"undefined") {
    ++m_imagesStarted;
    loadBasicMap(record);
    return;
  }
  ++m_processed;
  loadImages();
}

void MapArea::addButton(MyRadioButton *button) {
  button->setY(m_buttonY);
  if (m_buttonContainer)
    m_buttonContainer->addChild(button);
  else
    button->setParent(this);
  m_buttonY += button->Height;
}

void MapArea::addLayerButton(MapAreaVO *record) {
  if (record->RadiButton != u"true")
    return;
  auto *button = new MyRadioButton(record->Name, record->Title);
  addButton(button);
  button->setType(record->Type);
  bool selected = record->Selected == u"true";
  button->setSelected(selected);
  record->setVisibleFlag(selected);
  if (record->Area)
    record->Area->setVisibleFlag(selected);
  record->RadioButtonObject = button;
  if (record->Active.isEmpty())
    button->setMouseEnabled(false);
  connect(button, &MyRadioButton::switched, this, [this](const QString &id, bool on) {
    m_layerManager.showHideLayers(id, on);
    m_layerManager.changeGridColor(id, on);
    if (m_navigation)
      m_navigation->redraw();
  });
}

void MapArea::loadBasicMap(MapAreaVO *record) {
  auto *loader = new ImageUrlLoader(Paths::MAP_IMAGES() + record->Path, record, record->Id, record->Name, false);
  m_baseLoader = loader;
  Events::listen(loader, UIEvent::IMAGE_LOADED, this, [this](const UIEvent &e) { onBasicMapLoaded_EH(e); });
  record->addChild(loader);
}

void MapArea::placeImage(MapAreaVO *record, platform::Bitmap *picture) {
  picture->setSmoothing(true);
  // Stretched by transform: the image stays at its own resolution.
  const QRectF own = picture->contentBounds();
  if (own.width() > 0 && own.height() > 0) {
    picture->setScaleX(m_common.AreaWidth() / own.width() / record->scaleX());
    picture->setScaleY(m_common.AreaHeight() / own.height() / record->scaleY());
  }
  record->addChild(picture);
  Common::setDisplayObjectCenter(record, picture);
  picture->setMouseEnabled(false);
}

void MapArea::onBasicMapLoaded_EH(const UIEvent &event) {
  auto *loader = qobject_cast<ImageUrlLoader *>(event.by());
  MapAreaVO *record = loader ? loader->GetMapAreaVO() : nullptr;
  if (loader) {
    loader->removeFromParent();
    loader->deleteLater();
  }
  auto *picture = event.data().value<platform::Bitmap *>();
  if (record && picture) {
    placeImage(record, picture);
    if (record->Name == u"sstlayer")
      emit sampledLayer(record);
  }
  ++m_processed;
  loadImages();
}

void MapArea::loadLayerImage(const QString &name, const QString &path, const QString &storeName, LayerLoaded done) {
  MapAreaVO *record = layerByName(name);
  if (!record)
    return;
  record->Path = path;
  auto *loader = new ImageUrlLoader(Paths::MAP_IMAGES() + path, record, record->Id, record->Name, true, storeName);
  const quint64 serial = ++m_replacements;
  Events::listen(loader, UIEvent::IMAGE_LOADED, this,
                 [this, serial, done = std::move(done)](const UIEvent &e) { onLayerImageLoaded_EH(e, serial, done); });
  record->addChild(loader);
}

void MapArea::onLayerImageLoaded_EH(const UIEvent &event, quint64 serial, const LayerLoaded &done) {
  auto *loader = qobject_cast<ImageUrlLoader *>(event.by());
  if (!loader)
    return;
  // The record this load was asked for, whatever was asked since.
  MapAreaVO *record = loader->GetMapAreaVO();
  loader->removeFromParent();
  loader->deleteLater();
  auto *picture = event.data().value<platform::Bitmap *>();
  // No picture, or one older than what the record shows: the chart stays as
  // it is (the loader drops a picture nobody took).
  if (!record || !picture) {
    if (done)
      done(false);
    return;
  }
  if (m_placed.value(record) > serial)
    return;
  m_placed.insert(record, serial);
  // Pending loads of the same record stay; each ends in its own turn.
  const QList<DisplayObject *> kids = record->children();
  for (DisplayObject *c : kids)
    if (!qobject_cast<ImageUrlLoader *>(c))
      c->removeFromParentAndDelete();
  placeImage(record, picture);
  if (done)
    done(true);
  emit sampledLayer(record);
}

LatLangLabel *MapArea::navigation() const { return m_navigation; }

Coordinates MapArea::coordinates() const { return m_navigation ? m_navigation->coordinates() : Coordinates(); }

MapAreaVO *MapArea::layerByName(const QString &name) const {
  for (MapAreaVO *r : m_layers)
    if (r->Name == name)
      return r;
  return nullptr;
}

MapAreaVO *MapArea::getSelectedMapArea() const {
  for (MapAreaVO *r : m_layers)
    if (r->visibleFlag() && r->Type == u"radio")
      return r;
  return nullptr;
}

bool MapArea::windowCovered() const {
  const QRectF window = m_container->maskPath().boundingRect();
  if (m_mainArea->isVisible() && m_mainArea->scaleX() == 1 && m_mainArea->scaleY() == 1 &&
      m_mainArea->opaqueOver(window.translated(-m_mainArea->pos())))
    return true;
  if (!m_mainAreaBMP->isVisible())
    return false;
  // The zoom control's snapshot holder, while a zoom runs.
  for (const DisplayObject *holder : m_mainAreaBMP->children())
    for (const DisplayObject *c : holder->children())
      if (auto *snapshot = qobject_cast<const ChartSnapshot *>(c))
        if (snapshot->isVisible() && snapshot->opaque() &&
            snapshot->getBounds(m_container).adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(window))
          return true;
  return false;
}

QList<DisplayObject *> MapArea::hiddenByZoom() const {
  return {m_bythymetryArea, m_latitudeArea, m_latitudeArea2, m_longitudeArea, m_longitudeArea2, m_mainArea};
}

void MapArea::setZoomLayerVisible(bool on) {
  m_hoteByteArea->setAlpha(on ? 0 : 1);
  m_buoysArea->setAlpha(on ? 0 : 1);
  // Each container comes back as its own layer left it: one switched off
  // before or during the zoom stays off.
  if (on && m_shownAfterZoom.isEmpty())
    for (DisplayObject *o : hiddenByZoom())
      m_shownAfterZoom.insert(o, o->visibleFlag());
  for (DisplayObject *o : hiddenByZoom())
    if (m_shownAfterZoom.contains(o))
      o->setVisibleFlag(on ? false : m_shownAfterZoom.value(o));
  if (!on)
    m_shownAfterZoom.clear();
  m_mainAreaBMP->setVisibleFlag(on);
}

void MapArea::setLayerShown(DisplayObject *container, bool show) {
  if (!container)
    return;
  if (m_shownAfterZoom.contains(container))
    m_shownAfterZoom[container] = show;
  else
    container->setVisibleFlag(show);
}

void MapArea::setChartScale(qreal scale) {
  m_container->setScaleXY(scale);
  m_touchLayer->setScaleXY(scale);
  m_touchLayer->setPos(m_container->pos());
  clipToWindow(m_container);
  clipToWindow(m_touchLayer);
}

void MapArea::updateBoatIconPosition(bool show, qreal latitude, qreal longitude) {
  if (!m_boat)
    return;
  if (show)
    emit boatFixed(latitude, longitude);
  // Without a map document's coordinates the boat has no place.
  if (!show || !m_navigation) {
    m_boatArea->hide();
    return;
  }
  m_boatArea->show();
  m_boat->show();
  updateBoatIconSize();
  const Coordinates c = coordinates();
  const qreal y = c.yAt(latitude) - m_container->scaleY() / 16;
  const qreal x = c.xAt(longitude) - m_container->scaleX() / 16;
  m_boat->setPos(x, y);
  const qint64 now = platform::Clock::instance().now();
  if (DebugWindow::shown() || m_lastBoatLine < 0 || now - m_lastBoatLine >= BOAT_LINE_MS) {
    m_lastBoatLine = now;
    DebugWindow::write(QStringLiteral("\nbotlocation::x::  %1::%2").arg(x).arg(y));
  }
}

void MapArea::updateBoatIconSize() {
  if (m_boat && m_container && m_container->scaleX() > 0 && m_container->scaleY() > 0) {
    m_boat->setScaleX(1.0 / m_container->scaleX());
    m_boat->setScaleY(1.0 / m_container->scaleY());
  }
}

void MapArea::complete() {
  if (m_complete)
    return;
  m_complete = true;
  emit removeLoading();
  emit handOutSections();
  emit updateSunMoon();
  emit initTemperature();
  emit sendSecondaryRequests();
  if (m_navigation)
    m_navigation->redraw();
  emit raisePanels();
  if (DisplayObject *app = m_root->parentObject())
    app->raiseToTop(m_root);
  emit startGps();
  m_mainArea->setRedrawOnTicks(false);
  emit completed();
}

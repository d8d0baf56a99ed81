#include "LatLangLabel.h"

#include "ChartBitmapCache.h"
#include "ChartGesture.h"
#include "Common.h"
#include "CoordinateLabels.h"
#include "GridLines.h"
#include "MapArea.h"

#include "shell/DebugWindow.h"

#include "platform/Assets.h"
#include "platform/Clock.h"

using platform::DisplayObject;

namespace {
constexpr int TEMPERATURE_MS = 1000;
} // namespace

LatLangLabel::LatLangLabel(MapArea &map, Common &common, const QString &startLong, const QString &endLong,
                           const QString &startLat, const QString &endLat) :
    QObject(&map),
    m_map(map) {
  const Coordinates::Bound sLat = Coordinates::parseBound(startLat), eLat = Coordinates::parseBound(endLat);
  const Coordinates::Bound sLong = Coordinates::parseBound(startLong), eLong = Coordinates::parseBound(endLong);
  common.setGridPart(sLat.degrees, eLat.degrees, sLong.degrees, eLong.degrees);
  m_W = common.AreaWidth();
  m_H = common.AreaHeight();
  m_coordinates = Coordinates(startLat, endLat, startLong, endLong, QSizeF(m_W, m_H));

  m_gesture = new ChartGesture(map.MainArea(), {map.MainContainerArea(), map.TouchLayer()}, this);
  m_gesture->setBlocked([] { return cardOpen && cardOpen(); });
  m_gesture->setZoomLevel([this] { return m_zoomScale - 1; });
  connect(m_gesture, &ChartGesture::touched, this, [this] { m_map.TouchLayer()->show(); });
  connect(m_gesture, &ChartGesture::allUp, this, [this] { m_map.TouchLayer()->hide(); });
  connect(m_gesture, &ChartGesture::pressed, this, &LatLangLabel::onPressed);
  connect(m_gesture, &ChartGesture::moved, this, &LatLangLabel::onMoved);
  connect(m_gesture, &ChartGesture::released, this, &LatLangLabel::onReleased);
  connect(m_gesture, &ChartGesture::pinched, this, &LatLangLabel::pinched);
  // A pan that turned into a pinch is a zoom, not a pan.
  connect(m_gesture, &ChartGesture::pinched, this, [this] { m_dragged = false; });
  connect(m_gesture, &ChartGesture::pinchEnded, this, &LatLangLabel::pinchEnded);
  connect(m_gesture, &ChartGesture::longPressed, this, [this] {
    // The press ends here, as a release would, at the chart point it began
    // on (a finger's tremor may have moved the chart under it a little).
    m_isMove = false;
    m_temperatureTimer->stop();
    emit longPressed(m_startPoint);
  });

  m_grid = new Grid(common, map.GridArea());
  m_grid2 = new Grid2(common, map.GridArea());
  m_grid2->hide();
  m_latLabel = new LatitudeLabel(startLat, endLat, common, map.LatitudeArea());
  m_latLabel2 = new LatitudeLabel2(startLat, endLat, common, map.LatitudeArea2());
  m_longLabel = new LongitudeLabel(startLong, endLong, common, map.LongitudeArea());
  m_longLabel2 = new LongitudeLabel2(startLong, endLong, common, map.LongitudeArea2());
  // Each label set stays at the lines of the grid drawn with it.
  m_latLabel->alignToGrid(m_grid->y());
  m_latLabel2->alignToGrid(m_grid2->y());
  m_longLabel->alignToGrid(m_grid->x());
  m_longLabel2->alignToGrid(m_grid2->x());
  map.LongitudeArea()->setY(map.LongitudeArea()->y() - 10);
  map.LongitudeArea2()->setY(map.LongitudeArea2()->y() - 10);

  // The marker marks a point of the chart: it follows the chart through
  // pans and zooms and keeps its size on screen.
  m_marker = platform::Assets::create(QStringLiteral("TraceCursor"), map.MarkerArea());
  m_marker->setMouseEnabled(false);
  m_marker->setMouseChildren(false);
  m_marker->hide();
  // A later map document's navigation replaces this one, and its hook.
  map.followers().add(
      map.MarkerArea(), [this](qreal) { markPoint(); }, this);

  m_temperatureTimer = new platform::Timer(this);
  m_temperatureTimer->setInterval(TEMPERATURE_MS);
  connect(m_temperatureTimer, &platform::Timer::timeout, this,
          [this] { emit temperatureLookup(m_pointerPoint.x(), m_pointerPoint.y()); });

  m_startPoint = m_endPoint = map.OriginalArea()->pos();
  moveOtherLayer();
  showHideLayerOnZoom();
}

LatLangLabel::~LatLangLabel() {
  if (m_marker)
    m_marker->removeFromParentAndDelete();
}

// ---- conversions

QString LatLangLabel::latitudeText(qreal y) const { return m_coordinates.latitudeText(y); }
QString LatLangLabel::longitudeText(qreal x) const { return m_coordinates.longitudeText(x); }
QString LatLangLabel::getLatitudeString(qreal y) const { return m_coordinates.latitudeString(y); }
QString LatLangLabel::getLongitudeString(qreal x) const { return m_coordinates.longitudeString(x); }
qreal LatLangLabel::getYPositionByLatitude(const QString &text) const { return m_coordinates.yOfLatitude(text); }
qreal LatLangLabel::getXPositionByLongitude(const QString &text) const { return m_coordinates.xOfLongitude(text); }
qreal LatLangLabel::getLatitude(qreal y) const { return m_coordinates.latitude(y); }
qreal LatLangLabel::getLongitude(qreal x) const { return m_coordinates.longitude(x); }

// ---- navigation

QPointF LatLangLabel::panLimits() const {
  QSizeF w = MapArea::windowSize();
  qreal sx = m_map.MainContainerArea()->scaleX(), sy = m_map.MainContainerArea()->scaleY();
  // A chart smaller than the window would give inverted limits: keep it centred.
  return {std::max<qreal>(0, (m_W * sx - w.width()) / (2 * sx)),
          std::max<qreal>(0, (m_H * sy - w.height()) / (2 * sy))};
}

QPointF LatLangLabel::chartPoint(const QPointF &stagePos) const { return m_map.MainArea()->mapFromScene(stagePos); }

void LatLangLabel::showReadout(const QPointF &chart) {
  emit readout(m_coordinates.latitudeLetter(chart.y()) + latitudeText(chart.y()),
               m_coordinates.longitudeLetter(chart.x()) + longitudeText(chart.x()));
}

void LatLangLabel::placeMarker(const QPointF &stagePos) {
  if (!m_marker)
    return;
  m_markedPoint = chartPoint(stagePos);
  markPoint();
  m_marker->show();
}

void LatLangLabel::markPoint() {
  if (!m_marker)
    return;
  // The layout's picture sits 2 pixels left of and 42 below its origin on
  // screen, whatever the chart's scale.
  const qreal s = m_map.MainContainerArea()->scaleX();
  m_marker->setScaleXY(1 / s);
  m_marker->setPos(m_markedPoint + QPointF(2, -42) / s);
}

void LatLangLabel::onPressed(const QPointF &stagePos) {
  QPointF p = chartPoint(stagePos);
  showReadout(p);
  emit temperatureLookup(p.x(), p.y());
  m_isMove = true;
  placeMarker(stagePos);
  m_startPoint = m_pointerPoint = p;
  m_pressedAt = stagePos;
  m_dragged = false;
  // A finger's value is looked up again by the timer; the mouse's on every
  // frame it is held.
  if (!m_gesture->isMouse())
    m_temperatureTimer->start();
}

void LatLangLabel::onMoved(const QPointF &stagePos) {
  DisplayObject *mainArea = m_map.MainArea();
  if (m_gesture->panning()) {
    m_dragged = m_dragged || stagePos != m_pressedAt;
    // The chart follows the pointer inside the pan limits.
    m_endPoint = chartPoint(stagePos) - m_startPoint + mainArea->pos();
    moveMap();
  }
  // A zoom's snapshot lies where the chart proper lies.
  for (DisplayObject *snapshot : m_map.MainAreaBMP()->children())
    snapshot->setPos(mainArea->pos());
  m_map.TouchSurface()->setPos(mainArea->pos());
  m_isMove = true;
  m_pointerPoint = chartPoint(stagePos);
  placeMarker(stagePos);
  m_endPoint = m_pointerPoint - m_startPoint + mainArea->pos();
  if (!m_gesture->panning())
    moveOtherLayer();
  showReadout(m_pointerPoint);
  if (m_gesture->isMouse())
    emit temperatureLookup(m_pointerPoint.x(), m_pointerPoint.y());
}

void LatLangLabel::onReleased(const QPointF &stagePos) {
  m_isMove = false;
  QPointF p = chartPoint(stagePos);
  showReadout(p);
  emit temperatureLookup(p.x(), p.y());
  placeMarker(stagePos);
  m_temperatureTimer->stop();
  m_startPoint = p;
  if (m_dragged) {
    m_dragged = false;
    emit panned();
  }
}

int LatLangLabel::touchCount() const { return m_gesture->pointerCount(); }

void LatLangLabel::RenewTouchPoint() {
  DebugWindow::write(QStringLiteral("LatLangLabel :: RenewTouchPoint"));
  m_gesture->abandon();
}

void LatLangLabel::moveMap() {
  QPointF b = panLimits();
  m_map.MainArea()->setPos(std::clamp(m_endPoint.x(), -b.x(), b.x()), std::clamp(m_endPoint.y(), -b.y(), b.y()));
  moveOtherLayer();
}

void LatLangLabel::centreOn(const QPointF &chartPoint) {
  m_endPoint = -chartPoint;
  moveMap();
  m_map.TouchSurface()->setPos(m_map.MainArea()->pos());
}

void LatLangLabel::windowResized() {
  // A wider window may show past the chart's edge at the pan it had.
  const QPointF b = panLimits(), p = m_map.MainArea()->pos();
  m_map.MainArea()->setPos(std::clamp(p.x(), -b.x(), b.x()), std::clamp(p.y(), -b.y(), b.y()));
  moveOtherLayer();
  // A zoom's snapshot, while one runs, keeps inside the new limits too.
  for (DisplayObject *snapshot : m_map.MainAreaBMP()->children())
    AdjustBMPMap(*snapshot);
}

void LatLangLabel::moveOtherLayer() {
  QPointF p = m_map.MainArea()->pos();
  m_map.followers().moveTo(p);
  DisplayObject *container = m_map.MainContainerArea();
  // The strips lie centred on the window, moved by the chart's pan.
  const QPointF centre = MapArea::windowCentre();
  for (DisplayObject *strip : {m_map.LongitudeArea(), m_map.LongitudeArea2()}) {
    strip->setX(p.x() * container->scaleX() + centre.x());
    m_map.clipToWindow(strip);
  }
  for (DisplayObject *strip : {m_map.LatitudeArea(), m_map.LatitudeArea2()}) {
    strip->setY(p.y() * container->scaleY() + centre.y());
    m_map.clipToWindow(strip);
  }
}

void LatLangLabel::AdjustBMPMap(DisplayObject &holder) {
  QSizeF w = MapArea::windowSize();
  qreal s = m_zoomScale;
  qreal ax = std::max<qreal>(0, (holder.width() * s - w.width()) / 2 / s);
  qreal ay = std::max<qreal>(0, (holder.height() * s - w.height()) / 2 / s);
  holder.setPos(std::clamp(holder.x(), -ax, ax), std::clamp(holder.y(), -ay, ay));
  m_map.MainArea()->setPos(holder.pos());
}

void LatLangLabel::CheckFigureTouch() {
  m_map.setZoomLayerVisible(false);
  if (m_gesture->pointerCount() == 0)
    m_map.TouchLayer()->hide();
}

void LatLangLabel::showHideLayerOnZoom() {
  qreal s = m_map.MainContainerArea()->scaleX();
  DebugWindow::write(QStringLiteral("LatLangLabel::showHideLayerOnZoom::") + QString::number(s));
  bool fine = s >= 3.8;
  for (DisplayObject *o : {static_cast<DisplayObject *>(m_grid2), static_cast<DisplayObject *>(m_longLabel2),
                           static_cast<DisplayObject *>(m_latLabel2)})
    if (o)
      o->setVisibleFlag(fine);
  for (DisplayObject *o : {static_cast<DisplayObject *>(m_grid), static_cast<DisplayObject *>(m_longLabel),
                           static_cast<DisplayObject *>(m_latLabel)})
    if (o)
      o->setVisibleFlag(!fine);
}

void LatLangLabel::redraw() {
  m_endPoint = m_map.MainArea()->pos();
  DisplayObject *container = m_map.MainContainerArea();
  m_map.LatitudeArea()->setScaleY(container->scaleY());
  m_map.LatitudeArea2()->setScaleY(container->scaleY());
  m_map.LongitudeArea()->setScaleX(container->scaleX());
  m_map.LongitudeArea2()->setScaleX(container->scaleX());
  for (GridLines *g : {m_grid.data(), m_grid2.data()})
    if (g)
      g->redraw();
  for (CoordinateLabels *l : {m_longLabel.data(), m_longLabel2.data(), m_latLabel.data(), m_latLabel2.data()})
    if (l)
      l->redraw();
  moveMap();
  showHideLayerOnZoom();
  m_map.followers().redraw(container->scaleX());
}

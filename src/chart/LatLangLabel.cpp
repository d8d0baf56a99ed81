#include "LatLangLabel.h"

#include "ChartBitmapCache.h"
#include "Common.h"
#include "CoordinateLabels.h"
#include "GridLines.h"
#include "MapArea.h"
#include "PointerPosition.h"
#include "ZoomMap.h"

#include "shell/DebugWindow.h"
#include "shell/Global.h"

#include "platform/Assets.h"
#include "platform/Clock.h"
#include "platform/Stage.h"

#include <cmath>
#include <exception>

using platform::DisplayObject;
using platform::PointerEvent;

namespace {
constexpr int TEMPERATURE_MS = 1000;

QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }

// Whole seconds towards zero; a value within a millionth of a whole number
// is that number, so the chart's edges read exactly.
qint64 wholeSeconds(qreal v) { return qint64(std::trunc(v + (v >= 0 ? 1e-6 : -1e-6))); }

qint64 floorDiv(qint64 a, qint64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
} // namespace

LatLangLabel::LatLangLabel(MapArea *map, const QString &startLong, const QString &endLong, const QString &startLat,
                           const QString &endLat) :
    QObject(map),
    m_map(map) {
  Common::Bound sLat = Common::parseBound(startLat), eLat = Common::parseBound(endLat);
  Common::Bound sLong = Common::parseBound(startLong), eLong = Common::parseBound(endLong);
  m_stLatLable = sLat.letter, m_stLatDe = sLat.degrees;
  m_stLongLable = sLong.letter, m_stLongDe = sLong.degrees;
  if (Common::inst)
    Common::inst->setGridPart(sLat.degrees, eLat.degrees, sLong.degrees, eLong.degrees);

  m_W = Common::inst ? Common::inst->AreaWidth() : 0;
  m_H = Common::inst ? Common::inst->AreaHeight() : 0;
  const int nLat = Common::hcountNew, nLong = Common::vcountNew;
  m_lat.refDegree = Common::stLatDeNew;
  m_lat.edgeDegree = Common::stLatDe;
  m_lat.edgeMinutes = Common::stLatMin;
  m_lat.ref = m_H / 2 - ((60 - Common::stLatMin) % 60) * m_H / std::max(nLat, 1);
  m_lat.sigma = 60.0 * nLat / std::max<qreal>(m_H, 1e-9);
  m_long.refDegree = Common::stLongDeNew;
  m_long.edgeDegree = Common::stLongDe;
  m_long.edgeMinutes = Common::stLongMin;
  m_long.ref = m_W / 2 - ((60 - Common::stLongMin) % 60) * m_W / std::max(nLong, 1);
  m_long.sigma = 60.0 * nLong / std::max<qreal>(m_W, 1e-9);

  m_longCreationX = map->LongitudeArea()->x();
  m_latCreationY = map->LatitudeArea()->y();

  if (Global::isMobileMode()) {
    connect(map->MainContainerArea(), &DisplayObject::touchBegin, this, &LatLangLabel::onTouchBegin_TEH);
    connect(map->TouchLayer(), &DisplayObject::touchBegin, this, &LatLangLabel::onTouchBegin_TEH);
    // Moves and ends anywhere on the screen, so a finger that leaves the
    // touch surface (over a panel, or off the edge) still ends its gesture.
    if (auto *stage = platform::Stage::instance()) {
      connect(stage, &platform::Stage::stageTouchMove, this, &LatLangLabel::onTouchMove_TEH);
      connect(stage, &platform::Stage::stageTouchEnd, this, &LatLangLabel::onTouchEnd_TEH);
    }
  } else {
    connect(map->MainArea(), &DisplayObject::mouseDown, this, &LatLangLabel::onMouseDown_EH);
    if (auto *stage = platform::Stage::instance())
      connect(stage, &platform::Stage::stageMouseUp, this, &LatLangLabel::onMouseUp_EH);
  }

  m_grid = new Grid(map->GridArea());
  m_grid2 = new Grid2(map->GridArea());
  m_grid2->hide();
  m_latLabel = new LatitudeLabel(startLat, endLat, map->LatitudeArea());
  m_latLabel2 = new LatitudeLabel2(startLat, endLat, map->LatitudeArea2());
  m_longLabel = new LongitudeLabel(startLong, endLong, map->LongitudeArea());
  m_longLabel2 = new LongitudeLabel2(startLong, endLong, map->LongitudeArea2());
  map->LongitudeArea()->setY(map->LongitudeArea()->y() - 10);
  map->LongitudeArea2()->setY(map->LongitudeArea2()->y() - 10);

  m_marker = platform::Assets::create(QStringLiteral("TraceCursor"), map->screenRoot());
  m_marker->setMouseEnabled(false);
  m_marker->setMouseChildren(false);
  m_marker->hide();

  m_temperatureTimer = new platform::Timer(this);
  m_temperatureTimer->setInterval(TEMPERATURE_MS);
  connect(m_temperatureTimer, &platform::Timer::timeout, this,
          [this] { emit temperatureLookup(m_pointerPoint.x(), m_pointerPoint.y()); });

  m_startPoint = m_endPoint = map->OriginalArea()->pos();
  moveOtherLayer();
  showHideLayerOnZoom();
}

LatLangLabel::~LatLangLabel() {
  if (m_marker)
    m_marker->removeFromParentAndDelete();
  QObject::disconnect(m_mouseFrame);
}

// ---- conversions

QString LatLangLabel::axisText(const Axis &a, qreal coordinate) const {
  qint64 s = wholeSeconds((a.ref - coordinate) * a.sigma);
  qint64 M = floorDiv(s, 60), S = s - 60 * M;
  qint64 G = floorDiv(M, 60), m = M - 60 * G;
  QString dms = QString::number(a.refDegree + G) + u'.' + Global::LeadingZeroPad(QString::number(m), 2) + u'.' +
                Global::LeadingZeroPad(QString::number(S), 2);
  return Global::NotationType == u"DMM" ? Global::ConvertDMSToDMM(dms) : dms;
}

qreal LatLangLabel::degrees(const Axis &a, qreal coordinate) const {
  qint64 s = wholeSeconds((a.ref - coordinate) * a.sigma);
  qint64 M = floorDiv(s, 60);
  qint64 G = floorDiv(M, 60), m = M - 60 * G;
  return a.refDegree + G + m / 60.0;
}

qreal LatLangLabel::position(const Axis &a, const QString &text) const {
  const QStringList f = text.split(u'.');
  bool ok = false;
  int D = f.value(1).toInt(&ok);
  int g = ok ? std::abs(D - a.edgeDegree) : 0;
  if (a.edgeMinutes > 0)
    g -= 1;
  qreal M = f.value(2).toDouble(), S = f.value(3).toDouble();
  qreal s = (g * 60.0 + M) * 60.0 + S;
  return a.ref - s / a.sigma;
}

QString LatLangLabel::latitudeText(qreal y) const { return axisText(m_lat, y); }
QString LatLangLabel::longitudeText(qreal x) const { return axisText(m_long, x); }
QString LatLangLabel::getLatitudeString(qreal y) const { return m_stLatLable + u' ' + latitudeText(y); }
QString LatLangLabel::getLongitudeString(qreal x) const { return m_stLongLable + u' ' + longitudeText(x); }
qreal LatLangLabel::getYPositionByLatitude(const QString &text) const { return position(m_lat, text); }
qreal LatLangLabel::getXPositionByLongitude(const QString &text) const { return position(m_long, text); }
qreal LatLangLabel::getLatitude(qreal y) const { return degrees(m_lat, y); }
qreal LatLangLabel::getLongitude(qreal x) const { return degrees(m_long, x); }

// ---- navigation

QPointF LatLangLabel::panLimits() const {
  if (!m_map)
    return {};
  QSizeF w = MapArea::windowSize();
  qreal sx = m_map->MainContainerArea()->scaleX(), sy = m_map->MainContainerArea()->scaleY();
  // A chart smaller than the window would give inverted limits: keep it centred.
  return {std::max<qreal>(0, (m_W * sx - w.width()) / (2 * sx)),
          std::max<qreal>(0, (m_H * sy - w.height()) / (2 * sy))};
}

QPointF LatLangLabel::chartPoint(const QPointF &stagePos) const {
  return m_map ? m_map->MainArea()->mapFromScene(stagePos) : stagePos;
}

void LatLangLabel::showReadout(const QPointF &chart) {
  if (PointerPosition::inst) {
    PointerPosition::inst->setLatitudeText(m_stLatLable + latitudeText(chart.y()));
    PointerPosition::inst->setLongitudeText(m_stLongLable + longitudeText(chart.x()));
  }
}

void LatLangLabel::placeMarker(const QPointF &stagePos) {
  if (!m_marker)
    return;
  m_marker->setPos(stagePos.x() + 2, stagePos.y() - 42);
  m_marker->show();
}

void LatLangLabel::startTemperatureTimer() { m_temperatureTimer->start(); }

void LatLangLabel::press(const PointerEvent &event) {
  QPointF p = chartPoint(event.stagePos);
  showReadout(p);
  emit temperatureLookup(p.x(), p.y());
  m_isMove = true;
  placeMarker(event.stagePos);
  m_startPoint = m_pointerPoint = p;
  startTemperatureTimer();
}

void LatLangLabel::onTouchBegin_TEH(const PointerEvent &event) {
  if (!m_map || (cardOpen && cardOpen()))
    return;
  for (const TouchPoint &t : std::as_const(m_touches))
    if (t.id == event.touchId)
      return;
  m_map->TouchLayer()->show();
  m_touches.append({event.touchId, event.stagePos, event.stagePos});
  m_pinchBase = m_zoomScale - 1;
  if (m_touches.size() == 1) {
    press(event);
    // The drag: the chart follows the first finger inside the pan limits.
    m_dragging = true;
    m_dragObjectStart = m_map->MainArea()->pos();
    m_dragPointerStart = m_map->MainContainerArea()->mapFromScene(event.stagePos);
  } else {
    m_dragging = false;
  }
}

void LatLangLabel::onTouchMove_TEH(const PointerEvent &event) {
  int index = -1;
  for (int i = 0; i < m_touches.size(); ++i)
    if (m_touches[i].id == event.touchId)
      index = i;
  if (index < 0 || !m_map)
    return;
  m_touches[index].latest = event.stagePos;
  try {
    if (m_touches.size() == 1) {
      DisplayObject *mainArea = m_map->MainArea();
      if (m_dragging) {
        QPointF b = panLimits();
        QPointF p = m_dragObjectStart + m_map->MainContainerArea()->mapFromScene(event.stagePos) - m_dragPointerStart;
        mainArea->setPos(std::clamp(p.x(), -b.x(), b.x()), std::clamp(p.y(), -b.y(), b.y()));
      }
      if (ZoomMap::inst && ZoomMap::inst->BMPArea())
        ZoomMap::inst->BMPArea()->setPos(mainArea->pos());
      m_map->TouchSurface()->setPos(mainArea->pos());
      m_isMove = true;
      m_pointerPoint = chartPoint(event.stagePos);
      placeMarker(event.stagePos);
      m_endPoint = m_pointerPoint - m_startPoint + mainArea->pos();
      moveOtherLayer();
      showReadout(m_pointerPoint);
    } else if (m_touches.size() == 2) {
      qreal d0 = QLineF(m_touches[0].start, m_touches[1].start).length();
      qreal d1 = QLineF(m_touches[0].latest, m_touches[1].latest).length();
      if (ZoomMap::inst)
        ZoomMap::inst->ResizeMap(m_pinchBase + (d1 - d0) / 100.0);
    }
  } catch (...) {
  }
}

void LatLangLabel::onTouchEnd_TEH(const PointerEvent &event) {
  int index = -1;
  for (int i = 0; i < m_touches.size(); ++i)
    if (m_touches[i].id == event.touchId)
      index = i;
  if (index < 0 || !m_map)
    return;
  m_dragging = false;
  try {
    if (m_touches.size() == 1) {
      m_isMove = false;
      QPointF p = chartPoint(event.stagePos);
      showReadout(p);
      emit temperatureLookup(p.x(), p.y());
      placeMarker(event.stagePos);
      m_temperatureTimer->stop();
      m_startPoint = p;
    } else if (m_touches.size() == 2) {
      if (ZoomMap::inst)
        ZoomMap::inst->ShowActualMap();
    }
  } catch (const std::exception &e) {
    DebugWindow::write(QStringLiteral("LatLangLabel::onTouchEnd_TEH::") + errorText(e));
  }
  m_touches.removeAt(index);
  if (m_touches.isEmpty())
    m_map->TouchLayer()->hide();
}

void LatLangLabel::RenewTouchPoint() {
  DebugWindow::write(QStringLiteral("LatLangLabel :: RenewTouchPoint"));
  m_dragging = false;
  if (m_map)
    m_map->TouchLayer()->hide();
  m_touches.clear();
}

void LatLangLabel::onMouseDown_EH(const PointerEvent &event) {
  if (!m_map || (cardOpen && cardOpen()))
    return;
  press(event);
  QObject::disconnect(m_mouseFrame);
  m_mouseFrame = platform::Clock::instance().onFrame(this, [this] { onMouseMove_EH(); });
}

void LatLangLabel::onMouseMove_EH() {
  try {
    auto *stage = platform::Stage::instance();
    if (!stage || !m_map)
      return;
    QPointF mouse = stage->mousePos();
    m_pointerPoint = chartPoint(mouse);
    showReadout(m_pointerPoint);
    placeMarker(mouse);
    m_endPoint = m_pointerPoint - m_startPoint + m_map->MainArea()->pos();
    moveMap();
  } catch (const std::exception &e) {
    DebugWindow::write(QStringLiteral("LatLangLabel::onMouseMove_EH::") + errorText(e));
  }
}

void LatLangLabel::onMouseUp_EH(const PointerEvent &event) {
  if (!m_mouseFrame)
    return;
  try {
    m_isMove = false;
    QObject::disconnect(m_mouseFrame);
    m_mouseFrame = {};
    m_temperatureTimer->stop();
    QPointF p = chartPoint(event.stagePos);
    showReadout(p);
    emit temperatureLookup(p.x(), p.y());
    m_startPoint = p;
  } catch (const std::exception &e) {
    DebugWindow::write(QStringLiteral("LatLangLabel::onMouseUp_EH::") + errorText(e));
  }
}

void LatLangLabel::moveMap() {
  try {
    if (!m_map)
      return;
    QPointF b = panLimits();
    m_map->MainArea()->setPos(std::clamp(m_endPoint.x(), -b.x(), b.x()), std::clamp(m_endPoint.y(), -b.y(), b.y()));
    moveOtherLayer();
  } catch (const std::exception &e) {
    DebugWindow::write(QStringLiteral("LatLangLabel::moveMap::") + errorText(e));
  }
}

void LatLangLabel::moveOtherLayer() {
  try {
    if (!m_map)
      return;
    QPointF p = m_map->MainArea()->pos();
    m_map->followers().moveTo(p);
    DisplayObject *container = m_map->MainContainerArea();
    for (DisplayObject *strip : {m_map->LongitudeArea(), m_map->LongitudeArea2()}) {
      strip->setX(p.x() * container->scaleX() + m_longCreationX);
      m_map->clipToWindow(strip);
    }
    for (DisplayObject *strip : {m_map->LatitudeArea(), m_map->LatitudeArea2()}) {
      strip->setY(p.y() * container->scaleY() + m_latCreationY);
      m_map->clipToWindow(strip);
    }
  } catch (const std::exception &e) {
    DebugWindow::write(QStringLiteral("LatLangLabel::moveOtherLayer::") + errorText(e));
  }
}

void LatLangLabel::AdjustBMPMap() {
  if (!m_map || !ZoomMap::inst || !ZoomMap::inst->BMPArea())
    return;
  DisplayObject *holder = ZoomMap::inst->BMPArea();
  QSizeF w = MapArea::windowSize();
  qreal s = m_zoomScale;
  qreal ax = std::max<qreal>(0, (holder->width() * s - w.width()) / 2 / s);
  qreal ay = std::max<qreal>(0, (holder->height() * s - w.height()) / 2 / s);
  holder->setPos(std::clamp(holder->x(), -ax, ax), std::clamp(holder->y(), -ay, ay));
  m_map->MainArea()->setPos(holder->pos());
}

void LatLangLabel::CheckFigureTouch() {
  if (!m_map)
    return;
  m_map->setZoomLayerVisible(false);
  if (m_touches.isEmpty())
    m_map->TouchLayer()->hide();
}

void LatLangLabel::showHideLayerOnZoom() {
  try {
    if (!m_map)
      return;
    qreal s = m_map->MainContainerArea()->scaleX();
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
  } catch (const std::exception &e) {
    DebugWindow::write(QStringLiteral("LatLangLabel::showHideLayerOnZoom::") + errorText(e));
  }
}

void LatLangLabel::redraw() {
  try {
    if (!m_map)
      return;
    m_endPoint = m_map->MainArea()->pos();
    DisplayObject *container = m_map->MainContainerArea();
    m_map->LatitudeArea()->setScaleY(container->scaleY());
    m_map->LatitudeArea2()->setScaleY(container->scaleY());
    m_map->LongitudeArea()->setScaleX(container->scaleX());
    m_map->LongitudeArea2()->setScaleX(container->scaleX());
    for (GridLines *g : {m_grid.data(), m_grid2.data()})
      if (g)
        g->redraw();
    for (CoordinateLabels *l : {m_longLabel.data(), m_longLabel2.data(), m_latLabel.data(), m_latLabel2.data()})
      if (l)
        l->redraw();
    moveMap();
    showHideLayerOnZoom();
    m_map->followers().redraw(container->scaleX());
  } catch (const std::exception &e) {
    DebugWindow::write(QStringLiteral("LatLangLabel::redraw::") + errorText(e));
  }
}

/*
 * Shows one pin on the chart and turns a press, drag and release into dropped(). onPress() notes
 * the pointer in m_pointer and hands the move to the stage; onRelease() answers that pointer only
 * and reports where the pin lies. m_area and m_pin are guarded pointers because the canvas's tree
 * owns them and may go first.
 */
#include "catchlog/CatchSpot.h"

#include "chart/MapArea.h"
#include "shell/Global.h"

#include "platform/Assets.h"
#include "platform/DisplayObject.h"
#include "platform/Stage.h"

using platform::DisplayObject;
using platform::PointerEvent;

CatchSpot::CatchSpot(MapArea &map, QObject *parent) : QObject(parent) {
  m_area = new DisplayObject(map.MainContainerArea());
  m_area->setName(QStringLiteral("CatchSpotArea"));
  m_area->setMouseEnabled(false);
  m_pin = platform::Assets::create(QStringLiteral("CatchSpot"), m_area);
  m_pin->setName(QStringLiteral("mcCatchSpot"));
  m_pin->setMouseChildren(false);
  m_pin->hide();
  map.followers().add(
      m_area, [this](qreal scale) { counterScale(scale); }, this);
  // Sets the size for the present scale without waiting for the follower's first call.
  counterScale(map.MainContainerArea()->scaleX());
  // The press stops here, so the chart under the pin neither pans nor pinches.
  if (Global::isMobileMode())
    connect(m_pin, &DisplayObject::touchBegin, this, &CatchSpot::onPress);
  else
    connect(m_pin, &DisplayObject::mouseDown, this, &CatchSpot::onPress);
  if (auto *stage = platform::Stage::instance()) {
    // Heard on the stage, so a release away from the pin ends the drag too.
    connect(stage, &platform::Stage::stageTouchEnd, this, &CatchSpot::onRelease);
    connect(stage, &platform::Stage::stageMouseUp, this, &CatchSpot::onRelease);
  }
  setMovable(false);
}

void CatchSpot::showAt(const QPointF &chart) {
  if (!m_pin)
    return;
  m_pin->setPos(chart);
  m_pin->show();
}

void CatchSpot::hide() {
  if (m_pin)
    m_pin->hide();
  // With the pointer forgotten, the release still to come emits no dropped().
  m_pointer = NONE;
}

void CatchSpot::setMovable(bool on) {
  m_movable = on;
  if (m_pin) {
    m_pin->setMouseEnabled(on);
    m_pin->setButtonMode(on);
  }
  if (m_area)
    m_area->setMouseChildren(on);
}

QPointF CatchSpot::point() const { return m_pin ? m_pin->pos() : QPointF(); }

void CatchSpot::counterScale(qreal scale) {
  // At a chart scale of 4 the pin gets 0.25, so its size on screen is unchanged. A scale of 0
  // would divide by zero and is passed over.
  if (m_pin && scale > 0)
    m_pin->setScaleXY(1 / scale);
}

void CatchSpot::onPress(const PointerEvent &event) {
  event.stopPropagation();
  // A second finger is ignored while the first holds the pin.
  if (!m_movable || m_pointer != NONE)
    return;
  m_pointer = event.touchId;
  // Kept inside the chart window as it is shown now, so the pin is never let go out of sight.
  QRectF bounds;
  if (DisplayObject *container = m_area ? m_area->parentObject() : nullptr)
    bounds = m_area->mapFromScene(container->mapToScene(container->maskPath().boundingRect())).boundingRect();
  if (auto *stage = platform::Stage::instance())
    stage->startDrag(m_pin, event.touchId, bounds.isEmpty() ? std::nullopt : std::optional<QRectF>(bounds));
}

void CatchSpot::onRelease(const PointerEvent &event) {
  if (m_pointer == NONE || event.touchId != m_pointer)
    return;
  // Cleared before the signal, so a slot of dropped() finds no drag under way.
  m_pointer = NONE;
  if (auto *stage = platform::Stage::instance())
    stage->stopDrag(m_pin);
  emit dropped(point());
}

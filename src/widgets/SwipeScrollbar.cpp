#include "SwipeScrollbar.h"

#include "ScrollRange.h"

#include "shell/Global.h"

#include "platform/Clock.h"
#include "platform/Stage.h"

#include <algorithm>
#include <cmath>

using platform::DisplayObject;
using platform::PointerEvent;

namespace {
// Below this a speed is taken as rest, so a settled content stops repainting.
constexpr qreal REST_SPEED = 0.001;

// The content's bottom edge as laid out, not as clipped by its mask, in its
// own coordinates scaled as its parent sees them.
qreal unclippedBottom(DisplayObject *content) {
  QRectF r = content->graphics().bounds();
  for (const DisplayObject *c : content->children()) {
    QRectF cr = c->contentBounds();
    if (!cr.isNull())
      r |= c->transform().mapRect(cr).translated(c->pos());
  }
  return r.bottom() * content->scaleY();
}
} // namespace

SwipeScrollbar::SwipeScrollbar(DisplayObject *mask, DisplayObject *content, DisplayObject *parent) :
    DisplayObject(parent), m_mask(mask), m_content(content) {
  setName(QStringLiteral("SwipeScrollbar"));
  setMouseEnabled(false);
  setMouseChildren(false);
  if (m_mask) {
    m_mask->hide();
    m_mask->setMouseEnabled(false);
  }
  clipContent();
  connect(this, &DisplayObject::addedToStage, this, &SwipeScrollbar::onAddedToStage_EH);
  if (scene())
    onAddedToStage_EH();
}

SwipeScrollbar::~SwipeScrollbar() { disconnect(m_frame); }

qreal SwipeScrollbar::lowerBound() const {
  if (!m_content || !m_mask)
    return 0;
  const qreal maskBottom = m_mask->y() + m_mask->contentBounds().bottom() * m_mask->scaleY();
  return ScrollRange::of(0, unclippedBottom(m_content), maskBottom).end;
}

void SwipeScrollbar::onAddedToStage_EH() {
  if (m_started || !m_content)
    return;
  m_started = true;
  if (Global::isMobileMode())
    connect(m_content, &DisplayObject::touchBegin, this, &SwipeScrollbar::onTouchBegin_TEH);
  else {
    connect(m_content, &DisplayObject::mouseDown, this, &SwipeScrollbar::onTouchBegin_TEH);
    connect(m_content, &DisplayObject::mouseWheel, this, &SwipeScrollbar::onWheel_EH);
  }
  // Moves and the end are followed on the whole screen: the finger may leave the content.
  if (auto *stage = platform::Stage::instance()) {
    if (Global::isMobileMode()) {
      connect(stage, &platform::Stage::stageTouchMove, this, &SwipeScrollbar::onTouchMove_TEH);
      connect(stage, &platform::Stage::stageTouchEnd, this, &SwipeScrollbar::onTouchEnd_TEH);
    } else {
      connect(stage, &platform::Stage::stageMouseMove, this, &SwipeScrollbar::onTouchMove_TEH);
      connect(stage, &platform::Stage::stageMouseUp, this, &SwipeScrollbar::onTouchEnd_TEH);
    }
  }
  m_frame = platform::Clock::instance().onFrame(this, [this] { onEnterFrame_EH(); });
}

void SwipeScrollbar::onTouchBegin_TEH(const PointerEvent &event) {
  if (!m_content)
    return;
  m_touchId = event.touchId;
  m_beginTime = platform::Clock::instance().now();
  m_beginFingerY = event.stagePos.y();
  m_beginContentY = m_content->y();
}

void SwipeScrollbar::onTouchMove_TEH(const PointerEvent &event) {
  if (!m_content || m_touchId == NO_TOUCH || event.touchId != m_touchId)
    return;
  setContentY(m_beginContentY + (event.stagePos.y() - m_beginFingerY));
}

void SwipeScrollbar::onTouchEnd_TEH(const PointerEvent &event) {
  if (m_touchId == NO_TOUCH || event.touchId != m_touchId)
    return;
  qint64 elapsed = platform::Clock::instance().now() - m_beginTime;
  if (elapsed < FLICK_MS)
    m_velocity = elapsed > 0 ? (m_beginFingerY - event.stagePos.y()) / qreal(elapsed) * 100 : 0;
  m_touchId = NO_TOUCH;
}

void SwipeScrollbar::onWheel_EH(const PointerEvent &event) {
  if (!m_content)
    return;
  event.stopPropagation();
  m_velocity = 0;
  setContentY(std::clamp(m_content->y() + event.wheelNotches * WHEEL_STEP, lowerBound(), qreal(0)));
}

void SwipeScrollbar::onEnterFrame_EH() {
  if (!m_content || !m_mask)
    return;
  qreal y = m_content->y();
  qreal lower = lowerBound();
  if (y > 0)
    m_velocity = y;
  if (y < lower)
    m_velocity = y - lower;
  m_velocity /= FRICTION;
  if (std::abs(m_velocity) < REST_SPEED) {
    m_velocity = 0;
    return;
  }
  setContentY(y - m_velocity);
}

void SwipeScrollbar::setContentY(qreal y) {
  m_content->setY(y);
  clipContent();
}

void SwipeScrollbar::clipContent() {
  if (!m_content || !m_mask)
    return;
  // The mask's box in its parent, taken into the content's own coordinates.
  QRectF box(m_mask->pos() + m_mask->contentBounds().topLeft(), m_mask->contentBounds().size());
  m_content->setMaskRect(box.translated(-m_content->pos()));
}

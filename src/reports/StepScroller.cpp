#include "StepScroller.h"

#include "widgets/ScrollRange.h"

#include "shell/Global.h"

#include "platform/Clock.h"
#include "platform/Stage.h"

using platform::DisplayObject;

StepScroller::StepScroller(qreal top, QObject *parent) : QObject(parent), m_top(top), m_offset(top) {}

void StepScroller::setContent(DisplayObject *content, std::function<qreal()> height, qreal maskBottom) {
  stop();
  m_content = content;
  m_height = std::move(height);
  m_maskBottom = maskBottom;
  m_offset = m_top;
}

void StepScroller::addArrow(DisplayObject *arrow, int direction, const QList<StepScroller *> &group) {
  if (!arrow)
    return;
  arrow->setButtonMode(true);
  arrow->setMouseChildren(false);
  auto stopAll = [group] {
    for (StepScroller *s : group)
      s->stop();
  };
  auto press = [this, direction, stopAll] {
    stopAll();
    start(direction);
  };
  if (Global::isMobileMode()) {
    connect(arrow, &DisplayObject::touchBegin, this, press);
    connect(arrow, &DisplayObject::touchEnd, this, stopAll);
  } else {
    connect(arrow, &DisplayObject::mouseDown, this, press);
    connect(arrow, &DisplayObject::mouseUp, this, stopAll);
  }
}

void StepScroller::start(int direction) {
  stop();
  m_frame = platform::Clock::instance().onFrame(this, [this, direction] { step(direction); });
  // A finger may slide off the arrow before it lifts.
  if (platform::Stage *stage = platform::Stage::instance())
    m_release = Global::isMobileMode() ? connect(stage, &platform::Stage::stageTouchEnd, this, &StepScroller::stop)
                                       : connect(stage, &platform::Stage::stageMouseUp, this, &StepScroller::stop);
}

void StepScroller::stop() {
  QObject::disconnect(m_frame);
  QObject::disconnect(m_release);
  m_frame = {};
  m_release = {};
}

void StepScroller::reset() {
  stop();
  m_offset = m_top;
  if (m_content)
    m_content->setY(m_top);
}

void StepScroller::step(int direction) {
  if (!m_content)
    return;
  const qreal height = m_height ? m_height() : m_content->height();
  const ScrollRange range = ScrollRange::of(m_top, height, m_maskBottom);
  const qreal y = range.clamp(m_offset + (direction > 0 ? STEP : -STEP));
  if (y == m_offset && m_content->y() == y)
    return;
  m_offset = y;
  m_content->setY(m_offset);
}

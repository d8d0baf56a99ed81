#include "HoldToScroll.h"

#include "shell/Global.h"

#include "platform/Clock.h"
#include "platform/Stage.h"

#include <algorithm>

using platform::DisplayObject;

HoldToScroll::HoldToScroll(DisplayObject *content, qreal windowHeight, QObject *parent) :
    QObject(parent), m_content(content), m_window(windowHeight) {}

void HoldToScroll::addArrow(DisplayObject *arrow, int direction) {
  if (!arrow)
    return;
  arrow->setButtonMode(true);
  arrow->setMouseChildren(false);
  auto press = [this, direction] { start(direction); };
  if (Global::isMobileMode())
    connect(arrow, &DisplayObject::touchBegin, this, press);
  else
    connect(arrow, &DisplayObject::mouseDown, this, press);
}

void HoldToScroll::start(int direction) {
  stop();
  m_frame = platform::Clock::instance().onFrame(this, [this, direction] { step(direction); });
  // A finger may slide off the arrow before it lifts.
  if (platform::Stage *stage = platform::Stage::instance()) {
    auto release = [this] { stop(); };
    m_release = Global::isMobileMode() ? connect(stage, &platform::Stage::stageTouchEnd, this, release)
                                       : connect(stage, &platform::Stage::stageMouseUp, this, release);
  }
}

void HoldToScroll::stop() {
  QObject::disconnect(m_frame);
  QObject::disconnect(m_release);
  m_frame = {};
  m_release = {};
}

void HoldToScroll::step(int direction) {
  if (!m_content)
    return;
  const qreal overflow = std::max<qreal>(0, m_content->height() - m_window);
  const qreal end = m_rest - overflow;
  const qreal y = m_content->y();
  const qreal s = overflow / TICKS;
  m_content->setY(direction > 0 ? std::min(m_rest, y + s) : std::max(end, y - s));
  emit moved();
}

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

qreal HoldToScroll::endOffset() const {
  if (!m_content)
    return m_rest;
  DisplayObject *parent = m_content->parentObject();
  if (m_windowObject && parent) {
    // The content's bottom edge in its own coordinates, whatever its top.
    const qreal bottom = m_content->getBounds(parent).bottom() - m_content->y();
    return std::min(m_rest, m_windowObject->getBounds(parent).bottom() - bottom);
  }
  return m_rest - std::max<qreal>(0, m_content->height() - m_window);
}

void HoldToScroll::step(int direction) {
  if (!m_content)
    return;
  const qreal end = endOffset();
  const qreal overflow = m_rest - end;
  const qreal y = m_content->y();
  const qreal s = overflow / TICKS;
  m_content->setY(direction > 0 ? std::min(m_rest, y + s) : std::max(end, y - s));
  emit moved();
}

#include "HoldToScroll.h"

#include "widgets/ScrollRange.h"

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
  if (!parent)
    return m_rest;
  // The content's bottom edge in its own coordinates, whatever its top.
  const qreal bottom = m_content->getBounds(parent).bottom() - m_content->y();
  const qreal windowBottom = m_windowObject ? m_windowObject->getBounds(parent).bottom() : m_window;
  return ScrollRange::of(m_rest, bottom, windowBottom).end;
}

void HoldToScroll::step(int direction) {
  if (!m_content)
    return;
  const ScrollRange range{m_rest, endOffset()};
  const qreal s = range.span() / TICKS;
  m_content->setY(range.clamp(m_content->y() + (direction > 0 ? s : -s)));
  emit moved();
}

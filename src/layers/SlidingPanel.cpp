/*
 * Moves a panel between its resting and hidden heights with one tween at a time. setRestingPlace()
 * must come first, as both slides take their targets from it; m_busy guards them until the tween
 * finishes or hideNow() cuts it short.
 */
#include "SlidingPanel.h"

#include "platform/Stage.h"
#include "platform/Tween.h"

SlidingPanel::SlidingPanel(platform::DisplayObject *parent) : DisplayObject(parent) {}

void SlidingPanel::setRestingPlace(qreal x, qreal y) {
  m_restY = y;
  m_hiddenY = platform::Stage::HEIGHT + HIDDEN_BELOW;
  setPos(x, y);
}

void SlidingPanel::slideTo(qreal to, bool hideAtEnd) {
  m_busy = true;
  m_tween = platform::Tween::animate(this, platform::Tween::Y, y(), to, SLIDE_MS);
  connect(m_tween, &platform::Tween::finished, this, [this, to, hideAtEnd] {
    // Lands on the exact target, because shown() compares y with the resting place by equality.
    setY(to);
    if (hideAtEnd)
      hide();
    m_busy = false;
  });
}

void SlidingPanel::slideIn() {
  if (m_busy)
    return;
  setY(m_hiddenY);
  show();
  // What opens lies over every panel resting open (a report view, a tool).
  if (DisplayObject *parent = parentObject())
    parent->raiseToTop(this);
  slideTo(m_restY, false);
}

void SlidingPanel::slideOut() {
  if (m_busy)
    return;
  slideTo(m_hiddenY, true);
}

void SlidingPanel::hideNow() {
  // Stopped before the move, or the tween could carry the panel on.
  if (m_tween)
    m_tween->stop();
  m_busy = false;
  setY(m_hiddenY);
  hide();
}

void SlidingPanel::toggle() {
  if (m_busy)
    return;
  if (visibleFlag())
    closePanel();
  else
    slideIn();
}

void SlidingPanel::closePanel() {
  if (visibleFlag())
    slideOut();
}

#include "DisplayOptions.h"

#include "HoldToScroll.h"

#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/Clock.h"

using platform::DisplayObject;

DisplayOptions::DisplayOptions(DisplayObject *parent) : SlidingPanel(parent) {
  platform::Assets::build(this, QStringLiteral("DisplayOptionsBG"));
  setName(QStringLiteral("DisplayOptions"));
  m_container = childByName(QStringLiteral("container"));
  if (!m_container)
    m_container = new DisplayObject(this);
  m_container->setName(QStringLiteral("Container"));
  m_window = childByName(QStringLiteral("cmask"));
  if (m_window) {
    m_window->setMouseEnabled(false);
    m_window->setMouseChildren(false);
    // The list moves inside a clip that stays in place over the window.
    auto *clip = new DisplayObject;
    clip->setName(QStringLiteral("clip"));
    addChildAt(clip, childIndex(m_container));
    clip->addChild(m_container);
    clip->setMaskRect(m_window->getBounds(this));
  }
  m_scroller = new HoldToScroll(m_container, m_window ? m_window->height() : 0, this);
  m_scroller->setWindow(m_window);
  m_scroller->addArrow(childByName(QStringLiteral("mcUp")), +1);
  m_scroller->addArrow(childByName(QStringLiteral("mcDown")), -1);
  if (DisplayObject *close = childByName(QStringLiteral("btnClose"))) {
    close->setButtonMode(true);
    close->setMouseChildren(false);
    auto onClose = [this] { hide(); };
    shell::onTap(close, this, onClose);
  }
  if (DisplayObject *sea = childByName(QStringLiteral("btnSea"))) {
    sea->setButtonMode(true);
    sea->setMouseChildren(false);
    shell::onTap(sea, this, [this] { emit seaRequested(); });
  }
  if (DisplayObject *catches = childByName(QStringLiteral("btnCatchLog"))) {
    catches->setButtonMode(true);
    catches->setMouseChildren(false);
    shell::onTap(catches, this, [this] { emit catchLogRequested(); });
  }
  connect(this, &DisplayObject::addedToStage, this, &DisplayOptions::onAttached);
  if (scene())
    onAttached();
}

void DisplayOptions::onAttached() {
  if (m_attached)
    return;
  m_attached = true;
  const QRectF own = contentBounds();
  setRestingPlace(own.width() / 2 + 3, own.height() / 2 - 25.5);
  m_container->setY(m_container->y() + CONTAINER_OFFSET);
  m_scroller->setRestingOffset(m_container->y());
  if (DisplayObject *close = childByName(QStringLiteral("btnClose")))
    raiseToTop(close);
  hideNow();
}

void DisplayOptions::show() { toggle(); }

void DisplayOptions::hide() { closePanel(); }

void DisplayOptions::closePanel() {
  emit closing();
  SlidingPanel::closePanel();
}

void DisplayOptions::hideWithDelay() {
  platform::Clock::delay(HIDE_DELAY_MS, this, [this] { hide(); });
}

void DisplayOptions::setHighestDepth() {
  if (DisplayObject *p = parentObject())
    p->raiseToTop(this);
}

void DisplayOptions::removeAllReference() { m_scroller->stop(); }

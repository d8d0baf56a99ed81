#include "AlertBox.h"

#include "shell/Global.h"
#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/TextField.h"
#include "platform/Tween.h"

using platform::DisplayObject;
using platform::PointerEvent;

AlertBox::AlertBox(DisplayObject *parent) : DisplayObject(parent) {
  setName(QStringLiteral("AlertBox"));
  platform::Assets::build(this, QStringLiteral("AlertBox"));
  m_msg = child<platform::TextField>(QStringLiteral("txtMsg"));
  if (m_msg) {
    m_msg->setMouseEnabled(false);
    m_msg->setSelectable(false);
  }
  m_yes = button(QStringLiteral("btnYes"), &AlertBox::yesTapped);
  m_no = button(QStringLiteral("btnNo"), &AlertBox::noTapped);
  m_ok = button(QStringLiteral("btnOk"), &AlertBox::okTapped);
}

DisplayObject *AlertBox::button(const QString &name, void (AlertBox::*tapped)()) {
  DisplayObject *b = childByName(name);
  if (!b)
    return nullptr;
  // A touch anywhere on the button counts for the button.
  b->setMouseChildren(false);
  b->setButtonMode(true);
  auto handler = [this, tapped](const PointerEvent &) { emit(this->*tapped)(); };
  shell::onTap(b, this, handler);
  return b;
}

QString AlertBox::message() const { return m_msg ? m_msg->text() : QString(); }

void AlertBox::setMessage(const QString &text) {
  if (m_msg)
    m_msg->setText(text);
}

void AlertBox::askYesNo() {
  if (m_yes)
    m_yes->show();
  if (m_no)
    m_no->show();
  if (m_ok)
    m_ok->hide();
}

void AlertBox::tellOk() {
  if (m_yes)
    m_yes->hide();
  if (m_no)
    m_no->hide();
  if (m_ok)
    m_ok->show();
}

void AlertBox::placeOnScreen() {
  if (Global::stage && parentObject() != Global::stage)
    Global::stage->addChild(this);
  qreal sx = scaleX(), sy = scaleY();
  setScaleXY(1.0);
  setPos(width() / 2, height() / 2);
  setScaleX(sx);
  setScaleY(sy);
}

void AlertBox::grow() {
  setScaleXY(0.2);
  auto *tween = new platform::Tween(
      this, [this](qreal s) { setScaleXY(s); }, 0.2, 1.0, GROW_MS);
  tween->setDeleteWhenDone(true);
  tween->start();
}

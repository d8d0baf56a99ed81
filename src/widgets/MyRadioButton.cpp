#include "MyRadioButton.h"

#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/TextField.h"

MyRadioButton::MyRadioButton(const QString &id, const QString &label, platform::DisplayObject *parent) :
    DisplayObject(parent), m_id(id), m_label(label) {
  setName(QStringLiteral("MyRadioButton"));
  platform::Assets::build(this, QStringLiteral("MyRadioButtonBG"));
  m_look = childByName(QStringLiteral("mcLook"));
  m_txtLabel = child<platform::TextField>(QStringLiteral("txtLabel"));
  if (m_txtLabel)
    m_txtLabel->setMouseEnabled(false);
  setMouseChildren(false);
  setSelected(false);
  Width = width();
  Height = height();
  connect(this, &DisplayObject::addedToStage, this, &MyRadioButton::onAddedToStage);
  if (scene())
    onAddedToStage();
}

void MyRadioButton::onAddedToStage() {
  if (m_attached)
    return;
  m_attached = true;
  showLabel();
  setButtonMode(true);
  shell::onTap(this, this, &MyRadioButton::onTap);
}

void MyRadioButton::setLabelText(const QString &text) {
  m_label = text;
  if (m_attached)
    showLabel();
}

void MyRadioButton::showLabel() {
  if (!m_txtLabel)
    return;
  // A label too long for the field is set smaller rather than cut off.
  platform::TextFormat format = m_txtLabel->defaultTextFormat();
  if (m_labelSize == 0)
    m_labelSize = format.size;
  format.size = m_labelSize;
  m_txtLabel->setDefaultTextFormat(format);
  m_txtLabel->setText(m_label);
  while (m_txtLabel->textWidth() > m_txtLabel->fieldWidth() && format.size > MIN_LABEL_SIZE) {
    format.size -= 0.5;
    m_txtLabel->setDefaultTextFormat(format);
    m_txtLabel->setText(m_label);
  }
}

void MyRadioButton::setSelected(bool on) {
  m_selected = on;
  if (m_look)
    m_look->gotoAndStop(on ? 2 : 1);
}

int MyRadioButton::look() const { return m_look ? m_look->currentFrame() : 0; }

void MyRadioButton::onTap(const platform::PointerEvent &event) {
  if (event.currentTarget != this || !mouseEnabled())
    return;
  setSelected(!m_selected);
  emit switched(m_id, m_selected);
}

#include "CateVO.h"

#include "shell/Global.h"

#include "platform/TextField.h"

CateVO::CateVO(const QString &id, const QString &label, qreal listWidth, platform::DisplayObject *parent) :
    DisplayObject(parent), Id(id), Label(label), m_width(listWidth - 3) {
  setName(QStringLiteral("CateVO"));
  setButtonMode(true);
  setMouseChildren(false);
  m_label = new platform::TextField(this);
  m_label->setName(QStringLiteral("txtLabel"));
  platform::TextFormat format = m_label->defaultTextFormat();
  format.size = 11;
  m_label->setDefaultTextFormat(format);
  m_label->setAutoSize(platform::TextField::FromLeft);
  m_label->setMouseEnabled(false);
  m_label->setText(label);
  m_label->setPos(LABEL_X, (HEIGHT - m_label->fieldHeight()) / 2);
  draw();
  if (!Global::isMobileMode()) {
    connect(this, &DisplayObject::mouseOver, this, [this] { setHighlighted(true); });
    connect(this, &DisplayObject::mouseOut, this, [this] { setHighlighted(false); });
  }
}

void CateVO::setHighlighted(bool on) {
  if (on == m_highlighted)
    return;
  m_highlighted = on;
  draw();
}

void CateVO::draw() {
  graphics().clear();
  graphics().beginFill(m_highlighted ? OVER_FILL : FILL, 1);
  graphics().drawRect(BACKGROUND_X, 0, m_width, HEIGHT);
  graphics().endFill();
  platform::TextFormat format = m_label->defaultTextFormat();
  format.color = m_highlighted ? OVER_TEXT : TEXT;
  m_label->setTextFormat(format);
}

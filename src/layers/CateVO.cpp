#include "CateVO.h"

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
  graphics().beginFill(FILL, 1);
  graphics().drawRect(BACKGROUND_X, 0, m_width, HEIGHT);
  graphics().endFill();
}

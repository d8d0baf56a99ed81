#include "DateVO.h"

#include "platform/TextField.h"

DateVO::DateVO(const QString &id, const QString &label, const QString &path, const QString &min, const QString &max,
               platform::DisplayObject *parent) :
    DisplayObject(parent),
    Id(id), Label(label), Path(path), Min(min), Max(max) {
  setName(QStringLiteral("DateVO"));
  setButtonMode(true);
  setMouseChildren(false);
  m_label = new platform::TextField(this);
  m_label->setName(QStringLiteral("txtLabel"));
  platform::TextFormat format = m_label->defaultTextFormat();
  format.size = 18;
  format.color = 0x000000;
  m_label->setDefaultTextFormat(format);
  m_label->setAutoSize(platform::TextField::FromLeft);
  m_label->setMouseEnabled(false);
  m_label->setText(label);
  m_label->setPos(5, (HEIGHT - m_label->fieldHeight()) / 2);
  drawSelected(false);
}

void DateVO::drawSelected(bool selected) {
  m_selected = selected;
  graphics().clear();
  graphics().beginFill(selected ? SELECTED_FILL : FILL, 1);
  graphics().drawRoundRect(0, 0, WIDTH, HEIGHT, CORNER);
  graphics().endFill();
  platform::TextFormat format = m_label->defaultTextFormat();
  format.color = selected ? 0xFFFFFF : 0x000000;
  m_label->setDefaultTextFormat(format);
}

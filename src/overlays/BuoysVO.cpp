#include "BuoysVO.h"

#include "OverlayStyle.h"

#include "platform/Assets.h"
#include "platform/TextField.h"

using platform::DisplayObject;

namespace {
QString childText(const QDomElement &item, const char *name) {
  return item.firstChildElement(QString::fromLatin1(name)).text();
}
} // namespace

BuoysVO::BuoysVO(const QDomElement &item, DisplayObject *parent) :
    DisplayObject(parent), IdNumber(item.attribute(QStringLiteral("number"))),
    Label(item.attribute(QStringLiteral("label"))), Latitude(item.attribute(QStringLiteral("latitude"))),
    Longitude(item.attribute(QStringLiteral("longitude"))), Icon(item.attribute(QStringLiteral("icon"))),
    Description(childText(item, "tooltip")), Report(childText(item, "report")), Link(childText(item, "link")) {
  setName(QStringLiteral("BuoysVO"));
  setMouseEnabled(false);

  m_hitArea = new DisplayObject(this);
  m_hitArea->setName(QStringLiteral("hitArea"));
  m_hitArea->graphics().beginFill(0xFF0000, 0.01);
  m_hitArea->graphics().drawRect(-13, -8, 32, 32);
  m_hitArea->graphics().endFill();
  m_hitArea->setButtonMode(true);

  m_icon = overlays::iconOrPlaceholder(Icon);
  m_hitArea->addChild(m_icon);
  m_icon->setPos(-5, 0);
  m_icon->setMouseEnabled(false);
  m_icon->setMouseChildren(false);

  m_check = platform::Assets::create(QStringLiteral("RightIcon"), m_hitArea);
  m_check->setName(QStringLiteral("RightIcon"));
  if (m_icon->width() > 0 && m_icon->height() > 0) {
    m_check->setWidth(m_icon->width());
    m_check->setHeight(m_icon->height());
  }
  m_check->setPos(-5, 0);
  m_check->setMouseEnabled(false);
  m_check->setMouseChildren(false);
  m_check->hide();

  m_number = overlays::labelField(IdNumber);
  m_number->setName(QStringLiteral("number"));
  addChild(m_number);
  m_number->setPos(m_icon->width() - 2, -2);
  setCacheAsBitmap(true);
}

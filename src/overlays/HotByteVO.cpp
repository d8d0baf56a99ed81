#include "HotByteVO.h"

#include "OverlayStyle.h"

#include "platform/TextField.h"

HotByteVO::HotByteVO(const QDomElement &item, platform::DisplayObject *parent) :
    platform::DisplayObject(parent), Label(item.attribute(QStringLiteral("label"))),
    Title(item.attribute(QStringLiteral("species"))), Category(item.attribute(QStringLiteral("category"))),
    Latitude(item.attribute(QStringLiteral("latitude"))), Longitude(item.attribute(QStringLiteral("longitude"))),
    Icon(item.attribute(QStringLiteral("icon"))), Date(item.attribute(QStringLiteral("date"))),
    Description(item.text()) {
  setName(QStringLiteral("HotByteVO"));
  setMouseEnabled(false);
  m_icon = overlays::iconOrPlaceholder(Icon);
  m_icon->setMouseChildren(false);
  m_icon->setButtonMode(true);
  addChild(m_icon);
  const QRectF own = m_icon->contentBounds();
  if (own.width() > 0)
    m_icon->setScaleXY(ICON_WIDTH / own.width());
  m_icon->setPos(-m_icon->width() / 2 - own.left() * m_icon->scaleX(),
                 -m_icon->height() / 2 - own.top() * m_icon->scaleY());

  m_label = overlays::labelField(Label);
  m_label->setName(QStringLiteral("label"));
  addChild(m_label);
  m_label->setPos(-m_label->fieldWidth() / 2, -m_label->fieldHeight() / 2);
  // Icon and number are drawn once and blitted while the chart pans.
  setCacheAsBitmap(true);
}

QString HotByteVO::dumpText() const { return m_label ? m_label->text() : QString(); }

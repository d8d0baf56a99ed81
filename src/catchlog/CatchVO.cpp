/*
 * Builds the chart marker of one catch, entirely in the constructor: the icon is scaled and
 * centred on the origin, then a count label is added if needed.
 */
#include "catchlog/CatchVO.h"

#include "overlays/OverlayStyle.h"

#include "platform/Assets.h"
#include "platform/TextField.h"

CatchVO::CatchVO(const catchlog::Catch &c, platform::DisplayObject *parent) :
    platform::DisplayObject(parent), Id(c.id), Species(c.species), Latitude(c.latitude), Longitude(c.longitude) {
  setName(QStringLiteral("CatchVO"));
  setMouseEnabled(false);
  m_icon = platform::Assets::create(QStringLiteral("CatchIcon"), this);
  m_icon->setName(QStringLiteral("icon"));
  m_icon->setMouseChildren(false);
  m_icon->setButtonMode(true);
  const QRectF own = m_icon->contentBounds();
  // An icon without width keeps its scale, as there is nothing to divide by.
  if (own.width() > 0)
    m_icon->setScaleXY(ICON_WIDTH / own.width());
  // The centre is in unscaled units, so the scale must be set before: content from 0 to 52 gets
  // scale 0.5, and its centre at 26 moves the icon by -13.
  m_icon->setPos(-own.center().x() * m_icon->scaleX(), -own.center().y() * m_icon->scaleY());
  if (c.count > 1) {
    platform::TextField *label = overlays::labelField(QString::number(c.count));
    label->setName(QStringLiteral("label"));
    addChild(label);
    // Over the icon's top right, clear of the fish.
    label->setPos(ICON_WIDTH / 2 - label->fieldWidth() / 2, -ICON_WIDTH / 2 - label->fieldHeight() / 2);
  }
  setCacheAsBitmap(true);
}

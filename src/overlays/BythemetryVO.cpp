#include "BythemetryVO.h"

#include "shell/DefaultFormat.h"

#include "platform/DocNumber.h"
#include "platform/TextField.h"

#include <cmath>

using platform::BitmapFilter;

BythemetryVO::BythemetryVO(const QDomElement &item, platform::DisplayObject *parent) :
    platform::DisplayObject(parent), Title(item.attribute(QStringLiteral("name"))),
    Latitude(item.attribute(QStringLiteral("latitude"))), Longitude(item.attribute(QStringLiteral("longitude"))),
    Fontsize(item.attribute(QStringLiteral("font"))) {
  setName(QStringLiteral("BythemetryVO"));
  setMouseEnabled(false);
  setMouseChildren(false);

  m_dot = new platform::DisplayObject(this);
  m_dot->setName(QStringLiteral("dot"));
  m_dot->graphics().lineStyle(1, 0x000000);
  m_dot->graphics().beginFill(0xFFFFFF);
  m_dot->graphics().drawCircle(0, 0, 5);
  m_dot->graphics().endFill();
  m_dot->setWidth(5);
  m_dot->setScaleY(m_dot->scaleX());
  m_dot->setPos(12, 2.5);
  m_dot->setFilters({BitmapFilter::glow(0x000000, 1, 2, 2, 20)});

  platform::TextFormat format = DefaultFormat::getHeaderTextFormat();
  format.color = 0xFFFFFF;
  format.bold = true;
  format.align = platform::TextFormat::Center;
  const qreal size = fontSizeOf(Fontsize);
  format.size = size;
  m_name = DefaultFormat::getStandardTextField(Title);
  m_name->setName(QStringLiteral("name"));
  m_name->setDefaultTextFormat(format);
  m_name->setSelectable(false);
  m_name->setMouseEnabled(false);
  m_name->setPos(-m_name->fieldWidth() / 2, 5);
  m_name->setFilters({BitmapFilter::glow(0x000000, 1, 2, 2, 200)});
  // A size of 0 has no glyphs to draw: the name stays in the tree, unseen.
  m_name->setVisibleFlag(size > 0);
  addChild(m_name);
  setScaleXY(LABEL_SCALE);
}

qreal BythemetryVO::fontSizeOf(const QString &font) {
  const QString t = font.trimmed();
  // The empty text counts as the number 0.
  if (t.isEmpty())
    return 0;
  // Any other text that is no usable number counts as not a number.
  const platform::DocNumber n = platform::DocNumber::read(t, platform::numbers::FontSize);
  if (!n.ok())
    return DEFAULT_SIZE;
  return std::max(0.0, n.value());
}

#pragma once

#include "platform/DisplayObject.h"

#include <QDomElement>

namespace platform {
class TextField;
}

// One hot bite: the record of an item of the hotbytes section and its
// marker on the chart (an icon 35 wide with the label over it, both
// centred on the marker's origin, drawn from one picture).
class HotByteVO : public platform::DisplayObject {
  Q_OBJECT
public:
  explicit HotByteVO(const QDomElement &item, platform::DisplayObject *parent = nullptr);

  QString Label, Title, Category, Latitude, Longitude, Icon, Date, Description;

  static constexpr qreal ICON_WIDTH = 35;

  platform::DisplayObject *icon() const { return m_icon; }
  // The child field named "label": the item's label, then its number.
  platform::TextField *label() const { return m_label; }
  QString dumpText() const override;
  bool hasText() const override { return true; }

private:
  platform::DisplayObject *m_icon = nullptr;
  platform::TextField *m_label = nullptr;
};

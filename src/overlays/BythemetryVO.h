#pragma once

#include "platform/DisplayObject.h"

#include <QDomElement>

namespace platform {
class TextField;
}

// One depth label: the record of an item of the bathymetry section and its
// dot and name, drawn in chart units so it grows and shrinks with the chart.
class BythemetryVO : public platform::DisplayObject {
  Q_OBJECT
public:
  static constexpr qreal LABEL_SCALE = 0.2;
  static constexpr qreal DEFAULT_SIZE = 20;

  explicit BythemetryVO(const QDomElement &item, platform::DisplayObject *parent = nullptr);

  QString Title, Latitude, Longitude, Fontsize;

  // The font size a font text gives: its number, 20 when it is not a number.
  static qreal fontSizeOf(const QString &font);
  platform::DisplayObject *dot() const { return m_dot; }
  platform::TextField *nameField() const { return m_name; }
  QString dumpText() const override { return Title; }
  bool hasText() const override { return true; }

private:
  platform::DisplayObject *m_dot = nullptr;
  platform::TextField *m_name = nullptr;
};

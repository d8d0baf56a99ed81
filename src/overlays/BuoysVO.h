#pragma once

#include "platform/DisplayObject.h"

#include <QDomElement>

namespace platform {
class TextField;
}

// One buoy: the record of an item of the buoys section and its marker on
// the chart. Children: the hit area (a nearly invisible square holding the
// icon and the check mark), then the number beside it.
class BuoysVO : public platform::DisplayObject {
  Q_OBJECT
public:
  explicit BuoysVO(const QDomElement &item, platform::DisplayObject *parent = nullptr);

  QString IdNumber, Label, Title, Latitude, Longitude, Icon, Date, Description, Report, Link;
  // In the buoy report, and in which of its slots (1 to 3; 0 for none).
  bool Checked = false;
  int Ind = 0;

  platform::DisplayObject *hitArea() const { return m_hitArea; }
  platform::DisplayObject *icon() const { return m_icon; }
  platform::DisplayObject *checkMark() const { return m_check; }
  platform::TextField *number() const { return m_number; }
  QString dumpText() const override { return IdNumber; }
  bool hasText() const override { return true; }

private:
  platform::DisplayObject *m_hitArea = nullptr;
  platform::DisplayObject *m_icon = nullptr;
  platform::DisplayObject *m_check = nullptr;
  platform::TextField *m_number = nullptr;
};

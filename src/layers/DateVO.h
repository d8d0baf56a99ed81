#pragma once

#include "platform/DisplayObject.h"

namespace platform {
class TextField;
}

// One dated image of a layer family: the record taken unchanged from its
// "date" element, and the list row that shows its label.
class DateVO : public platform::DisplayObject {
  Q_OBJECT
public:
  static constexpr qreal WIDTH = 408;
  static constexpr qreal HEIGHT = 45;
  static constexpr qreal CORNER = 8;
  static constexpr quint32 FILL = 0xFAFAFA;
  static constexpr quint32 SELECTED_FILL = 0x720000;

  DateVO(const QString &id, const QString &label, const QString &path, const QString &min, const QString &max,
         platform::DisplayObject *parent = nullptr);

  const QString Id, Label, Path, Min, Max;

  void drawSelected(bool selected);
  bool drawnSelected() const { return m_selected; }
  platform::TextField *labelField() const { return m_label; }

private:
  platform::TextField *m_label;
  bool m_selected = false;
};

#pragma once

#include "platform/DisplayObject.h"

namespace platform {
class TextField;
}

// One row of the category menu: its index (as text, from 0) and the
// category it stands for, drawn white with black text.
class CateVO : public platform::DisplayObject {
  Q_OBJECT
public:
  static constexpr qreal HEIGHT = 20;
  static constexpr qreal BACKGROUND_X = 2;
  static constexpr qreal LABEL_X = 5;
  static constexpr quint32 FILL = 0xFFFFFF;

  CateVO(const QString &id, const QString &label, qreal listWidth, platform::DisplayObject *parent = nullptr);

  const QString Id, Label;

  QString dumpText() const override { return Label; }
  bool hasText() const override { return true; }

private:
  platform::TextField *m_label;
  qreal m_width;
};

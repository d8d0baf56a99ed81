#pragma once

#include "platform/DisplayObject.h"

namespace platform {
class TextField;
}

// One row of the category menu: its index (as text, from 0) and the
// category it stands for, drawn white with black text; dark red with white
// text while the mouse is over it (the desktop build has a pointer).
class CateVO : public platform::DisplayObject {
  Q_OBJECT
public:
  static constexpr qreal HEIGHT = 20;
  static constexpr qreal BACKGROUND_X = 2;
  static constexpr qreal LABEL_X = 5;
  static constexpr quint32 FILL = 0xFFFFFF;
  static constexpr quint32 TEXT = 0x000000;
  static constexpr quint32 OVER_FILL = 0xA80000;
  static constexpr quint32 OVER_TEXT = 0xFFFFFF;

  CateVO(const QString &id, const QString &label, qreal listWidth, platform::DisplayObject *parent = nullptr);

  const QString Id, Label;

  QString dumpText() const override { return Label; }
  bool hasText() const override { return true; }

  bool highlighted() const { return m_highlighted; }
  void setHighlighted(bool on);
  platform::TextField *label() const { return m_label; }

private:
  void draw();

  platform::TextField *m_label;
  bool m_highlighted = false;
  qreal m_width;
};

#pragma once

#include "platform/DisplayObject.h"

namespace platform {
class Stage;
}

// The header bar and the right menu's column carried on across the room a
// screen has beyond the 480 x 320 design: the bar to the right edge of a
// wider screen, the column to the bottom of a taller one, in their colours.
// Nothing at 3:2; it takes no touches.
class ChromeFill : public platform::DisplayObject {
  Q_OBJECT
public:
  static constexpr quint32 BAR = 0x0B2A4A;
  static constexpr quint32 EDGE = 0x1FA3B8;
  static constexpr qreal HEADER_HEIGHT = 44;
  static constexpr qreal EDGE_WIDTH = 2;
  static constexpr qreal COLUMN_WIDTH = 58;

  explicit ChromeFill(platform::Stage &stage, DisplayObject *parent = nullptr);

private:
  void draw();

  platform::Stage &m_stage;
};

#pragma once

namespace platform {
class DisplayObject;
}

// Shadow operations the grid and its labels call; they apply no effect.
class Filters {
public:
  static void SetLineSolidDropShadow(platform::DisplayObject *) {}
  static void SetTextDropShadow(platform::DisplayObject *) {}
};

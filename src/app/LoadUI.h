#pragma once

#include "StartupParts.h"

#include <memory>

namespace platform {
class DisplayObject;
}

// Builds the chart screen inside its root container, BackGroundUI.
class LoadUI {
public:
  static LoadUI *inst(); // created on first use

  void setParts(const StartupParts *parts) { m_parts = parts; }
  const StartupParts *parts() const { return m_parts; }
  void init();
  void reInit();
  // Forgets the chart screen and removes it with everything in it.
  void remove();
  bool isBuilt() const { return m_built; }

private:
  const StartupParts *m_parts = nullptr;
  bool m_built = false;
};

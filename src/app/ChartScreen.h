#pragma once

#include "ChartScreenContext.h"

namespace platform {
class DisplayObject;
}

// The chart screen assembled in one place. One table (STACK in
// ChartScreen.cpp) names every panel of the chart screen root and every
// container of the chart container, bottom to top as they are stacked once
// the chart has loaded, and says how each panel is made. The app's
// chart-screen builder, the chart tests and the benchmark all build the
// screen with build(), so they cannot drift apart.
//
// Ownership: everything made is a display object in the chart screen root
// (the canvas is a QObject child of it) and goes with the root; the context
// and the shared instances (inst) only point into it, and clear() forgets
// the instances.
class ChartScreen {
public:
  // Makes every panel and the canvas in root (the chart screen root), wires
  // them to each other and to the session's objects, and stacks them for
  // loading.
  static ChartScreenContext build(platform::DisplayObject *root, const ChartSession &session);
  // Forgets the shared instances of a screen that is about to go.
  static void clear();
  // Puts the children of root and of the chart container in the table's
  // order. While the chart loads, the panels raised when it has loaded lie
  // beneath its containers.
  static void arrange(platform::DisplayObject *root, bool loaded);
};

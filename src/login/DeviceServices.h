#pragma once

#include <functional>

// The device services the region list uses: closing the application, the
// processor family and keeping the device awake.
class DeviceServices {
public:
  static void closeApplication();
  // Replaces what closeApplication() does (the tests observe it).
  static void setCloseHandler(std::function<void()> handler);
  static bool isArm();
  // Keeps the screen on while the app is in front; nothing where the system
  // offers no such request (the desktop).
  static void keepAwake();
};

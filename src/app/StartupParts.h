#pragma once

#include <functional>

class QObject;
namespace platform {
class DisplayObject;
}

// The components the start-up chain and the chart-screen builder call, as
// pluggable factories. The composition root fills them with the real
// components; an empty factory is a step that completes at once.
//
// Ownership: a factory that makes a display object returns it unparented and
// the caller adds it to the tree; objects made by createSharedInstances() are
// children of the session object they are given, which Main replaces on every
// draw().
struct StartupParts {
  using Make = std::function<platform::DisplayObject *()>;

  // Step 2: the shared instances after the console and the overlay (the
  // offline store, the icon library, the map-data request and the rest).
  std::function<void(QObject *session)> createSharedInstances;
  Make makeProbe;            // sends "internetconnectionstatus"
  Make makeLoginScreen;      // sends "loginauthstatus" or "offlineloginactive"
  std::function<void()> loadCss;
  Make makeConfigLoader;     // sends "configxmlloaded"
  std::function<void()> loadLibrary;
  Make makeRegionChooser;    // sends "logoutfromregion"
  std::function<void()> sendMapRequest;

  // The chart screen, in LoadUI's order.
  struct Panel {
    const char *name;
    Make make;
  };
  std::function<void(platform::DisplayObject *background)> createPanels;
  std::function<void(platform::DisplayObject *background)> createMapArea;
  std::function<void()> clearPanels;
};

#pragma once

#include <functional>
#include <vector>

class Print;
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

  // Step 2: `Common`, made right after the debug console.
  std::function<void(QObject *session)> createCommon;
  // Step 2: the shared instances after the loading overlay, called in the
  // order they were added (each area's compose file appends its own, in the
  // chain's order: the offline store and icon library, the map-data request,
  // the chart's layer manager, the overlays and the rest).
  std::vector<std::function<void(QObject *session)>> createSharedInstances;
  Make makeProbe;       // sends "internetconnectionstatus"
  Make makeLoginScreen; // sends "loginauthstatus" or "offlineloginactive"
  std::function<void()> loadCss;
  Make makeConfigLoader; // sends "configxmlloaded"
  std::function<void()> loadLibrary;
  Make makeRegionChooser; // sends "logoutfromregion"
  std::function<void()> sendMapRequest;

  // The chart screen, built inside its root container, and forgotten before
  // the root goes.
  std::function<void(platform::DisplayObject *background)> createChartScreen;
  std::function<void()> clearChartScreen;
  // The print job of the chart screen shown now; none without one.
  std::function<Print *()> printJob;
};

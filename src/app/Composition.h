#pragma once

#include "ChartScreenContext.h"
#include "StartupParts.h"

#include <memory>

// The composition root: the real components behind each step of the chain.
// Each area of the app (services, login, chart screen) plugs its parts in
// from a file of its own.
StartupParts makeStartupParts();

// The session's objects each area makes, for the chart screens to be built
// with; filled anew on every draw().
using SessionObjects = std::shared_ptr<ChartSession>;

void composeServices(StartupParts &parts,
                     const SessionObjects &session); // probe, store, configuration, style sheet, icons
void composeLogin(StartupParts &parts, const SessionObjects &session); // login screen, region chooser, map-data request
void composeChart(StartupParts &parts, const SessionObjects &session); // chart screen panels and canvas
void composeOverlays(StartupParts &parts, const SessionObjects &session); // hot bites, buoys, depth labels

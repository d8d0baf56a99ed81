#pragma once

#include "StartupParts.h"

// The composition root: the real components behind each step of the chain.
// Each area of the app (services, login, chart screen) plugs its parts in
// from a file of its own.
StartupParts makeStartupParts();

void composeServices(StartupParts &parts); // probe, store, configuration, style sheet, icons
void composeLogin(StartupParts &parts);    // login screen, region chooser, map-data request
void composeChart(StartupParts &parts);    // chart screen panels and canvas
void composeOverlays(StartupParts &parts); // hot bites, buoys, depth labels

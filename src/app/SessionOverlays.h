#pragma once

#include "ChartScreenContext.h"

class QObject;

// The overlays of a session (hot bites, buoys, depth labels) and the two
// reports built on them, connected to each other: the hot-bite report
// numbers the markers once they are drawn, the buoy report's columns follow
// the buoy overlay's slots. All are children of session; the app, the chart
// tests and the benchmark make them the same way.
void makeSessionOverlays(ChartSession &objects, QObject *session);

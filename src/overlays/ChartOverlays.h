#pragma once

class BuoysLocation;
class BythemetryLocation;
class HotByteLocation;
class MapArea;
class MapRequest;

// Plugs the run's overlays into a chart screen: their markers go on its
// canvas, their containers redraw with the chart's scale (they already
// follow its pan), an open card keeps the chart from taking new touches,
// and the map-data request's sections go to them.
class ChartOverlays {
public:
  static void wire(MapArea &map, HotByteLocation &hotBites, BuoysLocation &buoys, BythemetryLocation &depths);
  // The sections of the request, for as long as the chart lives.
  static void connectSections(MapRequest &request, MapArea &map, HotByteLocation &hotBites, BuoysLocation &buoys,
                              BythemetryLocation &depths);
};

#pragma once

class MapArea;

// Plugs the overlays into a chart screen: the map-data request's sections
// go to them, their containers redraw with the chart's scale (they already
// follow its pan), and an open card keeps the chart from taking new touches.
class ChartOverlays {
public:
  static void wire(MapArea *map);
  // Whether a card opened by touch is on screen.
  static bool cardOpen();
};

#pragma once

class MapArea;

// Wires the dated layers into a chart screen: the canvas's layer ranges and
// pictures to the temperature readout, layer switches to the legend header,
// the navigation's lookups to the readout, and the map-data request's dated
// sections and copy pass to the date menu.
namespace DatedLayers {
void wire(MapArea *map);
}

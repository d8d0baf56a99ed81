#pragma once

class DateMenu;
class ManageLayer;
class MapArea;
class PointerPosition;
class RightMenu;
class Temperature;
class TopHeader;

// Wires the dated layers into a chart screen: the canvas's layer ranges and
// pictures to the temperature readout (attached to the screen's legend
// header and readout), layer switches to the legend header, the navigation's
// lookups to the readout, and the date menu's copy pass to the right menu.
namespace DatedLayers {
struct Parts {
  MapArea &map;
  ManageLayer &layers;
  Temperature &legend;
  TopHeader &header;
  PointerPosition &readout;
  DateMenu &dates;
  RightMenu &menu;
};
void wire(const Parts &parts);
} // namespace DatedLayers

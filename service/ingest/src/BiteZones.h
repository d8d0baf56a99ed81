#pragma once

// The bite-zone picture of a date, derived from its temperature and chlorophyll:
//   strong   (red):    water within 2 nm of a temperature break and within 2 nm of a chlorophyll edge
//   moderate (orange): water within 2 nm of a temperature break
//   weak     (yellow): water within 4 nm of a temperature break, or within 1 nm of a chlorophyll edge
// Breaks are the app's own (FrontDetector on the temperature picture's grid); a chlorophyll edge
// is water where log10 of the concentration changes by 0.1 or more a nautical mile (a quarter
// more or less within a mile), measured across a mile and more than a mile from any gap. Other water is grey by
// temperature, land transparent, water without a temperature white.

#include "LayerImages.h"

#include <QImage>

namespace fishchart::ingest {

// `chlorophyll` may be empty (no chlorophyll that day): the zones then come from the breaks alone.
QImage biteZoneImage(const Raster &temperatureF, const Raster &chlorophyll, const std::vector<std::uint8_t> &land,
                     const Box &box, Range range, int *breaks = nullptr);

} // namespace fishchart::ingest

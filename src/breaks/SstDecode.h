#pragma once

#include "breaks/TemperatureGrid.h"

#include <QImage>

// Turns a dated SST or cloud-free SST image into temperatures by the
// readout's rule: a pixel's colour gives its palette position i, and i gives
// first + (last - first) * i / palette size on the date's scale. A pixel that
// is not opaque or has no palette colour (land, cloud, no data; and, as in
// the readout, the palette's first colour) is a gap.
namespace sstdecode {
TemperatureGrid decode(const QImage &image, double first, double last);
} // namespace sstdecode

#include "breaks/SstDecode.h"

#include "layers/TemperaturePalette.h"

#include <QHash>

namespace sstdecode {

TemperatureGrid decode(const QImage &image, double first, double last) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  TemperatureGrid grid(argb.width(), argb.height());
  const TemperaturePalette &palette = TemperaturePalette::instance();
  // An image holds few distinct colours: each is looked up once.
  QHash<quint32, float> known;
  for (int y = 0; y < argb.height(); ++y) {
    const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      // Partly transparent borders of land and cloud are no water colour.
      if (qAlpha(line[x]) != 255)
        continue;
      const quint32 rgb = line[x] & 0xFFFFFF;
      auto it = known.constFind(rgb);
      if (it == known.cend()) {
        const int i = palette.position(rgb);
        it = known.insert(rgb,
                          i > 0 ? float(first + (last - first) * i / TemperaturePalette::SIZE) : TemperatureGrid::GAP);
      }
      grid.set(x, y, *it);
    }
  }
  return grid;
}

} // namespace sstdecode

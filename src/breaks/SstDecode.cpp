#include "breaks/SstDecode.h"

#include "layers/TemperaturePalette.h"

#include <QHash>

namespace sstdecode {

TemperatureGrid decode(const QImage &image, double first, double last) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  const int w = argb.width(), h = argb.height();
  std::vector<float> values(size_t(w) * h, TemperatureGrid::GAP);
  const TemperaturePalette &palette = TemperaturePalette::instance();
  // An image holds few distinct colours: each is looked up once, and
  // neighbours mostly share one, so the last is kept at hand.
  QHash<quint32, float> known;
  quint32 lastRgb = 0xFFFFFFFF;
  float lastValue = TemperatureGrid::GAP;
  for (int y = 0; y < h; ++y) {
    const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
    float *out = values.data() + size_t(y) * w;
    for (int x = 0; x < w; ++x) {
      // Partly transparent borders of land and cloud are no water colour.
      if (qAlpha(line[x]) != 255)
        continue;
      const quint32 rgb = line[x] & 0xFFFFFF;
      if (rgb != lastRgb) {
        auto it = known.constFind(rgb);
        if (it == known.cend()) {
          const int i = palette.position(rgb);
          it = known.insert(rgb, i > 0 ? float(first + (last - first) * i / TemperaturePalette::SIZE)
                                       : TemperatureGrid::GAP);
        }
        lastRgb = rgb;
        lastValue = *it;
      }
      out[x] = lastValue;
    }
  }
  return TemperatureGrid(w, h, std::move(values));
}

} // namespace sstdecode

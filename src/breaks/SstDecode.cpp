#include "breaks/SstDecode.h"

#include "layers/TemperaturePalette.h"

#include <vector>

namespace sstdecode {

TemperatureGrid decode(const QImage &image, double first, double last) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  const int w = argb.width(), h = argb.height();
  std::vector<float> values(size_t(w) * h, TemperatureGrid::GAP);
  const TemperaturePalette &palette = TemperaturePalette::instance();
  // An image holds few distinct colours: a small direct-mapped table in
  // front of the palette's lookup answers nearly all, and neighbours mostly
  // share one, so the last is kept at hand.
  struct Slot {
    quint32 rgb = 0xFFFFFFFF;
    float value = TemperatureGrid::GAP;
  };
  constexpr int SLOT_BITS = 12;
  std::vector<Slot> table(size_t(1) << SLOT_BITS);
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
        Slot &slot = table[(rgb * 0x9E3779B1u) >> (32 - SLOT_BITS)];
        if (slot.rgb != rgb) {
          const int i = palette.position(rgb);
          slot = {rgb, i > 0 ? float(first + (last - first) * i / TemperaturePalette::SIZE) : TemperatureGrid::GAP};
        }
        lastRgb = rgb;
        lastValue = slot.value;
      }
      out[x] = lastValue;
    }
  }
  return TemperatureGrid(w, h, std::move(values));
}

} // namespace sstdecode

#include "Pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <array>
#include <cstdint>

namespace fishchart::service::admin {

namespace {

std::uint32_t bigEndian32(const std::string &b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint32_t(std::uint8_t(b[at + 3]));
}
int bigEndian16(const std::string &b, std::size_t at) { return std::uint8_t(b[at]) << 8 | std::uint8_t(b[at + 1]); }

// The size a PNG's header claims: the IHDR chunk comes first, right after the signature.
bool pngSize(const std::string &b, long long *w, long long *h) {
  if (b.size() < 33 || bigEndian32(b, 8) != 13 || b.compare(12, 4, "IHDR") != 0)
    return false;
  *w = bigEndian32(b, 16);
  *h = bigEndian32(b, 20);
  return true;
}

std::uint32_t crc32(const char *data, std::size_t n) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k)
        c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i)
    c = table[(c ^ std::uint8_t(data[i])) & 0xFF] ^ (c >> 8);
  return ~c;
}

// Every chunk whole and its checksum right, up to the end chunk: the image
// reader would hand back a picture cut short as if it were whole.
bool pngChunksWhole(const std::string &b) {
  std::size_t at = 8;
  while (at + 12 <= b.size()) {
    const std::size_t length = bigEndian32(b, at);
    if (length > b.size() - at - 12)
      return false;
    if (crc32(b.data() + at + 4, length + 4) != bigEndian32(b, at + 8 + length))
      return false;
    if (b.compare(at + 4, 4, "IEND") == 0)
      return true;
    at += 12 + length;
  }
  return false;
}

// The size a JPEG's first frame header claims, found by walking its segments.
// `whole` tells whether the end marker follows the first scan: a file cut
// short is refused before it is decoded.
bool jpegSize(const std::string &b, long long *w, long long *h, bool *whole) {
  std::size_t at = 2;
  bool frame = false;
  while (at + 4 <= b.size()) {
    if (std::uint8_t(b[at]) != 0xFF)
      return false;
    const int marker = std::uint8_t(b[at + 1]);
    if (marker == 0xFF) { // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    if (marker == 0xD9) // the end before any scan
      return false;
    if (marker == 0xDA) { // the first scan: a frame header before it, the end marker after it
      const auto end = b.rfind("\xFF\xD9");
      *whole = end != std::string::npos && end > at;
      return frame;
    }
    const std::size_t length = std::size_t(bigEndian16(b, at + 2));
    if (length < 2)
      return false;
    if (!frame && marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (length < 7 || at + 9 > b.size())
        return false;
      *h = bigEndian16(b, at + 5);
      *w = bigEndian16(b, at + 7);
      frame = true;
    }
    at += 2 + length;
  }
  return false;
}

} // namespace

PictureCheck checkPicture(const std::string &bytes) {
  PictureCheck c;
  const auto notAPicture = [&c] {
    c.error = QStringLiteral("This file is not a PNG or JPEG picture.");
    return c;
  };
  if (bytes.empty())
    return notAPicture();
  if (bytes.size() > MaxPictureBytes) {
    c.error = QStringLiteral("A picture may have at most %1 MB.").arg(MaxPictureBytes / (1024 * 1024));
    return c;
  }
  static const std::string PngSignature("\x89PNG\r\n\x1a\n", 8);
  const bool png = bytes.compare(0, PngSignature.size(), PngSignature) == 0;
  const bool jpeg = bytes.size() >= 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0;
  long long w = 0, h = 0;
  bool whole = true; // a JPEG's scan ends with the end marker
  if (!(png && pngSize(bytes, &w, &h)) && !(jpeg && jpegSize(bytes, &w, &h, &whole)))
    return notAPicture();
  if (w < 1 || h < 1)
    return notAPicture();
  const auto damaged = [&c] {
    c.error = QStringLiteral("This picture is damaged: it cannot be read whole.");
    return c;
  };
  if (w > MaxPictureSide || h > MaxPictureSide || w * h > MaxPicturePixels) {
    c.error = QStringLiteral("A picture may be at most %1 × %1 pixels; this one says it is %2 × %3.")
                  .arg(MaxPictureSide)
                  .arg(w)
                  .arg(h);
    return c;
  }
  if (png ? !pngChunksWhole(bytes) : !whole)
    return damaged();
  QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, png ? "png" : "jpeg");
  reader.setAutoTransform(false);
  // Room for the capped size at four bytes a pixel, and no more.
  reader.setAllocationLimit(int(MaxPicturePixels * 4 / (1024 * 1024)) + 1);
  const QImage image = reader.read();
  if (image.isNull() || image.width() != w || image.height() != h)
    return damaged();
  c.extension = png ? QStringLiteral("png") : QStringLiteral("jpg");
  c.width = int(w);
  c.height = int(h);
  return c;
}

} // namespace fishchart::service::admin

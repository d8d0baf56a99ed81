#pragma once

#include <QString>

#include <string>

namespace fishchart::service::admin {

// An uploaded picture of a written report, checked before it is stored: a
// PNG or a JPEG by its signature, its size in the file's header within the
// caps (read before any pixel is decoded, so a small file that claims a huge
// picture is refused at once), and then decoded whole to the size its header
// gave.
struct PictureCheck {
  QString error;     // empty when the picture may be stored
  QString extension; // "png" or "jpg"
  int width = 0, height = 0;
};

constexpr std::size_t MaxPictureBytes = 4u * 1024 * 1024;
constexpr int MaxPictureSide = 4096;
constexpr long long MaxPicturePixels = 16LL * 1024 * 1024;

PictureCheck checkPicture(const std::string &bytes);

} // namespace fishchart::service::admin

#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Decoding of service images with limits of our own: the environment can
// lift Qt's allocation limit, so the size a picture claims is checked before
// any pixel is decoded.
namespace imagedecode {
constexpr int MAX_SIDE = 16384;
constexpr qint64 MAX_PIXELS = 32LL * 1024 * 1024;
// A null image on failure, with the reason in *error.
QImage decode(const QByteArray &bytes, QString *error = nullptr);
} // namespace imagedecode

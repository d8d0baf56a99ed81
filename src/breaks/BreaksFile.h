#pragma once

#include "breaks/Front.h"

#include <QByteArray>

#include <optional>
#include <vector>

// The fronts of one date image as kept in the store, tagged with the digest
// of what they were computed from (the image's bytes and its scale), so a
// replaced image is never shown with the breaks of the old one.
namespace breaksfile {
// The largest breaks file read from the store: some hundred thousand
// points, far above the fronts of any image.
constexpr qint64 MAX_FILE_BYTES = 8LL * 1024 * 1024;
QByteArray digest(const QByteArray &imageBytes, double first, double last);
QByteArray encode(const QByteArray &digest, const std::vector<Front> &fronts);
// None when the bytes are not a breaks file, are cut short or damaged, or
// were computed from something else.
std::optional<std::vector<Front>> decode(const QByteArray &bytes, const QByteArray &digest);
} // namespace breaksfile

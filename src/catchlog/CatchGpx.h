#pragma once

#include "catchlog/Catch.h"

#include <QList>

// Catches as GPX 1.1 waypoints: the position, the time, the species as the
// name and a readable summary as the description, for any GPX reader; the
// rest (id, count, kept, note, every condition with its source) in the
// extension element <fc:catch> of the namespace CATCH_NS. A waypoint made
// elsewhere, with no such extension, is a catch of one fish of its name at
// its time, with an id derived from those.
namespace catchgpx {

inline const QString CATCH_NS = QStringLiteral("urn:fishchart:catch:1");
constexpr qint64 MAX_FILE_BYTES = 4 << 20;
constexpr int MAX_WAYPOINTS = 5000;

QByteArray write(const QList<catchlog::Catch> &catches);
// Every waypoint as a catch; false with a reason when the file is no GPX the
// app reads (the route's checks) or a waypoint is no catch, and then nothing.
bool read(const QByteArray &document, QList<catchlog::Catch> *catches, QString *error);
bool readFile(const QString &path, QList<catchlog::Catch> *catches, QString *error);

} // namespace catchgpx

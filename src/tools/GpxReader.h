#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <functional>

// The checks every GPX file from elsewhere goes through, for routes and for
// waypoints alike: no document type (so no entities to expand), a gpx root,
// a position in range on every point, at most a given number of points, a
// size cap on the file, and XML that reads to its end or to the end of what
// is read. What a point holds besides its position is the caller's.
namespace gpxreader {

struct Points {
  // The element holding the points: the first of its kind is read ("rte"),
  // or the gpx root itself ("gpx").
  QString container;
  QString point; // "rtept", "wpt"
  int maxPoints; // more is refused
  QString noun;  // "route point", "waypoint", for the reasons
};

struct Visitor {
  std::function<void(double latitude, double longitude)> begin;
  // Each start element inside the point, at any depth, with the reader on
  // it; it may read the element to its end.
  std::function<void(QXmlStreamReader &)> element;
  // False with a reason refuses the whole file.
  std::function<bool(QString *error)> end;
};

// The number of points read, or -1 with the reason.
int read(const QByteArray &document, const Points &points, const Visitor &visitor, QString *error);
// The file's bytes, refused past maxBytes or when it cannot be opened.
bool readFile(const QString &path, qint64 maxBytes, const QString &tooLarge, QByteArray *bytes, QString *error);

} // namespace gpxreader

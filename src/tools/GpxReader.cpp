/*
 * Streams through a GPX document once and hands each point of the chosen container to the caller's
 * visitor, which builds its own data from begin, element and end calls. The first failed check
 * ends the read with -1, by which time the visitor may already have received earlier points, so a
 * caller must drop those on failure.
 */
#include "GpxReader.h"

#include "platform/DocNumber.h"

#include <QFile>

namespace gpxreader {

namespace {
int fail(QString *error, const QString &why) {
  if (error)
    *error = why;
  return -1;
}
} // namespace

int read(const QByteArray &document, const Points &points, const Visitor &visitor, QString *error) {
  QXmlStreamReader r(document);
  const bool atRoot = points.container == u"gpx";
  bool inContainer = false, done = false, gpx = false, inPoint = false;
  int count = 0;
  while (!r.atEnd() && !done) {
    r.readNext();
    if (r.isDTD())
      return fail(error, QStringLiteral("The file declares a document type"));
    if (r.isStartElement()) {
      const auto name = r.name();
      if (!gpx) {
        if (name != u"gpx")
          return fail(error, QStringLiteral("The file is no GPX file"));
        gpx = true;
        // With "gpx" as the container the root itself opens it; otherwise points are ignored until
        // the container's start element.
        inContainer = atRoot;
      } else if (!atRoot && name == points.container && !inContainer) {
        inContainer = true;
      } else if (inContainer && !inPoint && name == points.point) {
        const std::optional<double> lat =
            platform::DocNumber::parse(r.attributes().value(QStringLiteral("lat")), platform::numbers::Latitude);
        const std::optional<double> lon =
            platform::DocNumber::parse(r.attributes().value(QStringLiteral("lon")), platform::numbers::Longitude);
        if (!lat || !lon)
          return fail(error, QStringLiteral("A %1 has no valid position").arg(points.noun));
        // Checked before begin(): with maxPoints 2 the third point refuses the file after two were
        // delivered.
        if (count >= points.maxPoints)
          return fail(error, QStringLiteral("The file has too many %1s").arg(points.noun));
        visitor.begin(*lat, *lon);
        inPoint = true;
      } else if (inPoint && visitor.element) {
        visitor.element(r);
      }
    } else if (r.isEndElement()) {
      if (inPoint && r.name() == points.point) {
        if (!visitor.end(error))
          return -1;
        ++count;
        inPoint = false;
      } else if (inContainer && r.name() == points.container) {
        // Ends the loop, so a second container is not read and the XML after this one is not
        // checked.
        done = true;
      }
    }
  }
  if (r.hasError() && !done)
    return fail(error, QStringLiteral("The file is not readable: %1").arg(r.errorString()));
  return count;
}

bool readFile(const QString &path, qint64 maxBytes, const QString &tooLarge, QByteArray *bytes, QString *error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error)
      *error = file.errorString();
    return false;
  }
  // Checked before reading, so an oversized file is never loaded into memory.
  if (file.size() > maxBytes) {
    if (error)
      *error = tooLarge;
    return false;
  }
  *bytes = file.read(maxBytes);
  return true;
}

} // namespace gpxreader

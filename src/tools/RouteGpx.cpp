#include "RouteGpx.h"

#include "platform/DocNumber.h"

#include <QFile>

#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace routegpx {

namespace {
const QString GPX_NS = QStringLiteral("http://www.topografix.com/GPX/1/1");
} // namespace

QByteArray write(const QList<Point> &points, const QString &routeName) {
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.writeStartDocument();
  w.writeDefaultNamespace(GPX_NS);
  w.writeStartElement(GPX_NS, QStringLiteral("gpx"));
  w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
  w.writeAttribute(QStringLiteral("creator"), QStringLiteral("fishchart"));
  w.writeStartElement(GPX_NS, QStringLiteral("rte"));
  w.writeTextElement(GPX_NS, QStringLiteral("name"), routeName);
  for (const Point &p : points) {
    w.writeStartElement(GPX_NS, QStringLiteral("rtept"));
    w.writeAttribute(QStringLiteral("lat"), QString::number(p.latitude, 'f', 7));
    w.writeAttribute(QStringLiteral("lon"), QString::number(p.longitude, 'f', 7));
    w.writeTextElement(GPX_NS, QStringLiteral("name"), p.name);
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndElement();
  w.writeEndDocument();
  return out;
}

bool read(const QByteArray &document, QList<Point> *points, QString *error) {
  auto fail = [error](const QString &why) {
    if (error)
      *error = why;
    return false;
  };
  points->clear();
  QXmlStreamReader r(document);
  bool inRoute = false, done = false, gpx = false;
  Point current;
  bool inPoint = false;
  while (!r.atEnd() && !done) {
    r.readNext();
    if (r.isDTD())
      return fail(QStringLiteral("The file declares a document type"));
    if (r.isStartElement()) {
      const auto name = r.name();
      if (!gpx) {
        if (name != u"gpx")
          return fail(QStringLiteral("The file is no GPX file"));
        gpx = true;
      } else if (name == u"rte" && !inRoute) {
        inRoute = true;
      } else if (inRoute && name == u"rtept") {
        current = {};
        const std::optional<double> lat =
            platform::DocNumber::parse(r.attributes().value(QStringLiteral("lat")), platform::numbers::Latitude);
        const std::optional<double> lon =
            platform::DocNumber::parse(r.attributes().value(QStringLiteral("lon")), platform::numbers::Longitude);
        if (!lat || !lon)
          return fail(QStringLiteral("A route point has no valid position"));
        current.latitude = *lat;
        current.longitude = *lon;
        inPoint = true;
      } else if (inPoint && name == u"name") {
        current.name = r.readElementText(QXmlStreamReader::SkipChildElements).left(64);
      }
    } else if (r.isEndElement()) {
      if (inPoint && r.name() == u"rtept") {
        if (points->size() >= MAX_POINTS)
          return fail(QStringLiteral("The route has too many points"));
        points->append(current);
        inPoint = false;
      } else if (inRoute && r.name() == u"rte") {
        done = true;
      }
    }
  }
  if (r.hasError() && !done)
    return fail(QStringLiteral("The file is not readable: %1").arg(r.errorString()));
  if (points->isEmpty())
    return fail(QStringLiteral("The file holds no route"));
  return true;
}

bool writeFile(const QString &path, const QList<Point> &points, const QString &routeName, QString *error) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(write(points, routeName)) < 0 || !file.commit()) {
    if (error)
      *error = file.errorString();
    return false;
  }
  return true;
}

bool readFile(const QString &path, QList<Point> *points, QString *error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error)
      *error = file.errorString();
    return false;
  }
  if (file.size() > MAX_FILE_BYTES) {
    if (error)
      *error = QStringLiteral("The file is too large for a route");
    return false;
  }
  return read(file.read(MAX_FILE_BYTES), points, error);
}

} // namespace routegpx

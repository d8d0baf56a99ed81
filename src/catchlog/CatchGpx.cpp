/*
 * Writes catches as GPX 1.1 waypoints and reads waypoints back as catches. The position, time and
 * species use the standard parts of a waypoint, while the id, count, kept flag, note and
 * conditions travel in an extension under a namespace of their own. Reading hands gpxreader three
 * callbacks that share one current catch: one starts it, one takes in its elements, one checks and
 * appends it. It is all or nothing, as a single waypoint that is no catch empties the result.
 */
#include "catchlog/CatchGpx.h"

#include "platform/DocNumber.h"
#include "tools/GpxReader.h"

#include <QXmlStreamWriter>

#include <cmath>

namespace catchgpx {

using catchlog::Catch;
using catchlog::ConditionKind;

namespace {
const QString GPX_NS = QStringLiteral("http://www.topografix.com/GPX/1/1");

// The description is for programs that do not know the extension, for example "2 Wahoo, kept. Near
// the buoy". read() does not take it back; the note comes from the extension's own element.
QString summary(const Catch &c) {
  QString text = QString::number(c.count) + u' ' + c.species + (c.kept ? u", kept" : u", released");
  return c.note.isEmpty() ? text : text + u". " + c.note;
}
} // namespace

QByteArray write(const QList<Catch> &catches) {
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.writeStartDocument();
  // Both namespaces are declared before the first element, so they land on the root. GPX elements
  // then need no prefix, and the extension's carry "fc".
  w.writeDefaultNamespace(GPX_NS);
  w.writeNamespace(CATCH_NS, QStringLiteral("fc"));
  w.writeStartElement(GPX_NS, QStringLiteral("gpx"));
  w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
  w.writeAttribute(QStringLiteral("creator"), QStringLiteral("fishchart"));
  for (const Catch &c : catches) {
    w.writeStartElement(GPX_NS, QStringLiteral("wpt"));
    w.writeAttribute(QStringLiteral("lat"), QString::number(c.latitude, 'f', 7));
    w.writeAttribute(QStringLiteral("lon"), QString::number(c.longitude, 'f', 7));
    w.writeTextElement(GPX_NS, QStringLiteral("time"), catchlog::timeText(c.time));
    w.writeTextElement(GPX_NS, QStringLiteral("name"), c.species);
    w.writeTextElement(GPX_NS, QStringLiteral("desc"), summary(c));
    w.writeStartElement(GPX_NS, QStringLiteral("extensions"));
    w.writeStartElement(CATCH_NS, QStringLiteral("catch"));
    w.writeAttribute(QStringLiteral("id"), c.id);
    w.writeAttribute(QStringLiteral("count"), QString::number(c.count));
    w.writeAttribute(QStringLiteral("kept"), c.kept ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeTextElement(CATCH_NS, QStringLiteral("note"), c.note);
    for (const ConditionKind &k : catchlog::conditionKinds()) {
      const catchlog::Condition &cond = c.condition(k.id);
      // Unlike the log's own XML file, every condition kind is written even when its value is
      // unknown, together with its unit.
      w.writeEmptyElement(CATCH_NS, QStringLiteral("condition"));
      w.writeAttribute(QStringLiteral("key"), QString::fromLatin1(k.key));
      w.writeAttribute(QStringLiteral("unit"), QString::fromLatin1(k.unit));
      w.writeAttribute(QStringLiteral("value"), cond.value);
      w.writeAttribute(QStringLiteral("source"), cond.source);
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndDocument();
  return out;
}

bool read(const QByteArray &document, QList<Catch> *catches, QString *error) {
  catches->clear();
  Catch current;
  // These flags belong to the current waypoint and are reset with it, or a bad count or time would
  // carry over to the next one.
  bool ours = false, countOk = true, timeOk = true;
  const gpxreader::Visitor visitor{
      [&](double latitude, double longitude) {
        current = {};
        current.latitude = latitude;
        current.longitude = longitude;
        ours = false;
        countOk = timeOk = true;
      },
      [&](QXmlStreamReader &r) {
        const bool catchNs = r.namespaceUri() == CATCH_NS;
        // Name and time count in any namespace but the extension's, so the match does not hang on
        // one GPX namespace.
        if (!catchNs && r.name() == u"name") {
          current.species = r.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (!catchNs && r.name() == u"time") {
          const auto time = catchlog::parseTime(r.readElementText(QXmlStreamReader::SkipChildElements).trimmed());
          timeOk = bool(time);
          current.time = time.value_or(QDateTime());
        } else if (catchNs && r.name() == u"catch") {
          const QXmlStreamAttributes a = r.attributes();
          ours = true;
          current.id = a.value(QStringLiteral("id")).toString();
          const auto count =
              platform::DocNumber::parse(a.value(QStringLiteral("count")), {"count", 1, catchlog::MAX_COUNT});
          // A count that is missing, out of range or fractional is only noted here, and the
          // waypoint is refused when it ends. The zero is a filler that never reaches the list.
          countOk = count && *count == std::floor(*count);
          current.count = countOk ? int(*count) : 0;
          current.kept = a.value(QStringLiteral("kept")) == u"1";
        } else if (catchNs && r.name() == u"note") {
          current.note = r.readElementText(QXmlStreamReader::SkipChildElements);
        } else if (catchNs && r.name() == u"condition") {
          const QXmlStreamAttributes a = r.attributes();
          if (const auto id = catchlog::conditionByKey(a.value(QStringLiteral("key"))))
            current.condition(*id) = {a.value(QStringLiteral("value")).toString(),
                                      a.value(QStringLiteral("source")).toString()};
        }
      },
      [&](QString *why) {
        // A waypoint without the extension has no id of its own. One is derived from the catch
        // once all its elements are in, before validate() sees it.
        if (!ours)
          current.id = catchlog::derivedId(current);
        // This text stands when the time failed to parse, because the test below then stops before
        // validate() can write its own reason. A bad count replaces it, even if the time is bad
        // too.
        QString reason = QStringLiteral("The waypoint has no valid time");
        if (!timeOk || !countOk || !catchlog::validate(current, &reason)) {
          if (!countOk)
            reason = QStringLiteral("The catch's count is out of range");
          if (why)
            *why = QStringLiteral("Waypoint %1 is no catch: %2").arg(catches->size() + 1).arg(reason);
          return false;
        }
        catches->append(current);
        return true;
      }};
  const gpxreader::Points waypoints{QStringLiteral("gpx"), QStringLiteral("wpt"), MAX_WAYPOINTS,
                                    QStringLiteral("waypoint")};
  if (gpxreader::read(document, waypoints, visitor, error) < 0) {
    // Waypoints accepted before the failure are already in the list and have to be dropped, so
    // that the caller never gets part of a file.
    catches->clear();
    return false;
  }
  // A document that reads well but holds no waypoint is also refused, so true means at least one
  // catch.
  if (catches->isEmpty()) {
    if (error)
      *error = QStringLiteral("The file holds no waypoints");
    return false;
  }
  return true;
}

bool readFile(const QString &path, QList<Catch> *catches, QString *error) {
  QByteArray bytes;
  if (!gpxreader::readFile(path, MAX_FILE_BYTES, QStringLiteral("The file is too large for a catch log"), &bytes,
                           error))
    return false;
  return read(bytes, catches, error);
}

} // namespace catchgpx

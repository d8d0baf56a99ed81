/*
 * Turns one catch into a small XML document and back. encode() puts the position, time, species,
 * count and kept flag in attributes of the root element, then the note and the conditions in child
 * elements. decode() walks the same names into a local catch and returns it only when the document
 * ended properly and catchlog::validate() accepts the result. The two must change together: a name
 * altered on one side is refused or silently dropped on the other.
 */
#include "catchlog/CatchFile.h"

#include "platform/DocNumber.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace catchfile {

using catchlog::Catch;
using catchlog::ConditionKind;

QByteArray encode(const Catch &c) {
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.writeStartDocument();
  w.writeStartElement(QStringLiteral("catch"));
  w.writeAttribute(QStringLiteral("id"), c.id);
  w.writeAttribute(QStringLiteral("lat"), QString::number(c.latitude, 'f', 7));
  w.writeAttribute(QStringLiteral("lon"), QString::number(c.longitude, 'f', 7));
  w.writeAttribute(QStringLiteral("time"), catchlog::timeText(c.time));
  w.writeAttribute(QStringLiteral("species"), c.species);
  w.writeAttribute(QStringLiteral("count"), QString::number(c.count));
  w.writeAttribute(QStringLiteral("kept"), c.kept ? QStringLiteral("1") : QStringLiteral("0"));
  w.writeTextElement(QStringLiteral("note"), c.note);
  for (const ConditionKind &k : catchlog::conditionKinds()) {
    const catchlog::Condition &cond = c.condition(k.id);
    // A condition with no known value is still written when it has a source, so that the source
    // survives the round trip.
    if (!cond.known() && cond.source.isEmpty())
      continue;
    w.writeEmptyElement(QStringLiteral("condition"));
    w.writeAttribute(QStringLiteral("key"), QString::fromLatin1(k.key));
    w.writeAttribute(QStringLiteral("value"), cond.value);
    w.writeAttribute(QStringLiteral("source"), cond.source);
  }
  w.writeEndElement();
  w.writeEndDocument();
  return out;
}

std::optional<Catch> decode(const QByteArray &bytes, QString *reason) {
  // Every refusal goes through here, so a caller that passed no reason pointer still gets the
  // empty result.
  auto fail = [reason](const QString &why) -> std::optional<Catch> {
    if (reason)
      *reason = why;
    return std::nullopt;
  };
  if (bytes.size() > MAX_FILE_BYTES)
    return fail(QStringLiteral("The file is too large for a catch"));
  QXmlStreamReader r(bytes);
  Catch c;
  bool root = false, ended = false;
  // A parse error also makes atEnd() true, so the loop stops on damaged input and the check after
  // it tells an error from a proper end.
  while (!r.atEnd()) {
    r.readNext();
    if (r.isDTD())
      return fail(QStringLiteral("The file declares a document type"));
    if (r.isStartElement()) {
      const QXmlStreamAttributes a = r.attributes();
      if (!root) {
        if (r.name() != u"catch")
          return fail(QStringLiteral("The file is no catch"));
        root = true;
        c.id = a.value(QStringLiteral("id")).toString();
        const auto lat = platform::DocNumber::parse(a.value(QStringLiteral("lat")), platform::numbers::Latitude);
        const auto lon = platform::DocNumber::parse(a.value(QStringLiteral("lon")), platform::numbers::Longitude);
        const auto time = catchlog::parseTime(a.value(QStringLiteral("time")));
        const auto count =
            platform::DocNumber::parse(a.value(QStringLiteral("count")), {"count", 1, catchlog::MAX_COUNT});
        // The number is parsed as a floating-point value within 1 to MAX_COUNT, so a count of
        // "2.5" passes the range and is refused here, before the cast to int would cut it to 2.
        if (!lat || !lon || !time || !count || *count != std::floor(*count))
          return fail(QStringLiteral("The catch has no valid position, time or count"));
        c.latitude = *lat;
        c.longitude = *lon;
        c.time = *time;
        c.count = int(*count);
        c.species = a.value(QStringLiteral("species")).toString();
        // Anything but "1", a missing attribute included, reads as released.
        c.kept = a.value(QStringLiteral("kept")) == u"1";
      } else if (r.name() == u"note") {
        c.note = r.readElementText(QXmlStreamReader::SkipChildElements);
      } else if (r.name() == u"condition") {
        // A condition this version does not know is passed over.
        if (const auto id = catchlog::conditionByKey(a.value(QStringLiteral("key"))))
          c.condition(*id) = {a.value(QStringLiteral("value")).toString(),
                              a.value(QStringLiteral("source")).toString()};
      }
    } else if (r.isEndElement() && r.name() == u"catch") {
      ended = true;
    }
  }
  if (r.hasError() || !ended)
    return fail(QStringLiteral("The file is not readable: %1").arg(r.errorString()));
  QString why;
  if (!catchlog::validate(c, &why))
    return fail(why);
  return c;
}

} // namespace catchfile

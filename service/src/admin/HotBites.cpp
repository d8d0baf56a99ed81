/*
 * Turns a region's XML document into a MapData and puts changed hot bites and buoys back into it.
 * An edit runs through editMapData(): under the lock of editDocument() it parses the current
 * bytes, lets the caller change the lists, then rewrites the two sections one after the other.
 * Everything outside those sections is copied token by token from the old document, so changes a
 * caller makes to the bounds, name or size in MapData are not stored.
 */
#include "HotBites.h"
#include "DocumentEdit.h"
#include "Html.h"

#include <QCryptographicHash>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace fishchart::service::admin {

namespace {

void writeBite(QXmlStreamWriter &w, const HotBite &b, int label) {
  w.writeStartElement(QStringLiteral("item"));
  w.writeAttribute(QStringLiteral("label"), QString::number(label));
  w.writeAttribute(QStringLiteral("species"), b.species);
  w.writeAttribute(QStringLiteral("category"), b.category);
  w.writeAttribute(QStringLiteral("latitude"), b.latitude);
  w.writeAttribute(QStringLiteral("longitude"), b.longitude);
  w.writeAttribute(QStringLiteral("icon"), b.icon);
  w.writeAttribute(QStringLiteral("date"), b.date);
  // Written as escaped character data, so markup typed in a note is read back as text and not as
  // child elements.
  w.writeCharacters(b.note);
  w.writeEndElement();
}

void writeBuoy(QXmlStreamWriter &w, const Buoy &b, int number) {
  w.writeStartElement(QStringLiteral("item"));
  w.writeAttribute(QStringLiteral("number"), QString::number(number));
  w.writeAttribute(QStringLiteral("label"), b.label);
  w.writeAttribute(QStringLiteral("latitude"), b.latitude);
  w.writeAttribute(QStringLiteral("longitude"), b.longitude);
  w.writeAttribute(QStringLiteral("icon"), b.icon);
  w.writeTextElement(QStringLiteral("tooltip"), b.tooltip);
  w.writeTextElement(QStringLiteral("report"), b.report);
  w.writeTextElement(QStringLiteral("link"), b.link);
  w.writeEndElement();
}

// The document with the items of one section replaced (the section added when it is missing).
bool withSection(const QByteArray &doc, QStringView section, const std::function<void(QXmlStreamWriter &)> &items,
                 QByteArray *out) {
  // Copies the document token by token and swaps in the new items at the matching element. Depth
  // counts open elements: the root is 1, its sections 2. The caller's *out is set only once the
  // whole document has been read without an error.
  QXmlStreamReader r(doc);
  QByteArray result;
  QXmlStreamWriter w(&result);
  bool written = false;
  int depth = 0;
  while (!r.atEnd()) {
    r.readNext();
    if (r.hasError())
      break;
    // ++depth runs for each start element, whatever the later tests say. An element of the same
    // name nested deeper is not taken for the section.
    if (r.isStartElement() && ++depth == 2 && r.name() == section && !written) {
      // Writing the start token keeps the section's own attributes. skipCurrentElement() then
      // consumes the old items together with the end tag, so the depth is lowered and the end tag
      // written by hand.
      w.writeCurrentToken(r);
      r.skipCurrentElement();
      --depth;
      items(w);
      written = true;
      w.writeEndElement();
      continue;
    }
    // The test sees the depth before it is lowered, so 1 means the root's own end tag: the last
    // place where a missing section can still be added inside the root.
    if (r.isEndElement() && depth-- == 1 && !written) {
      w.writeStartElement(section.toString());
      items(w);
      written = true;
      w.writeEndElement();
    }
    w.writeCurrentToken(r);
  }
  if (r.hasError() || !written)
    return false;
  *out = result;
  return true;
}

} // namespace

// The zero character between fields keeps their borders in the hash: "ab" followed by "c" differs
// from "a" followed by "bc". The first 24 hex digits, 12 bytes of the hash, are kept.
QString Buoy::fingerprint() const {
  const QString all = QStringList{label, latitude, longitude, icon, tooltip, report, link}.join(QChar(0));
  return QString::fromLatin1(QCryptographicHash::hash(all.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

// The bite's place in the list is not hashed, so it keeps its fingerprint when others are added or
// removed around it, and two bites with equal fields share one.
QString HotBite::fingerprint() const {
  const QString all = QStringList{species, category, icon, date, latitude, longitude, note}.join(QChar(0));
  return QString::fromLatin1(QCryptographicHash::hash(all.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

// The edges belong to the region. A NaN position fails the comparisons and so lies outside.
bool RegionBounds::contains(double lat, double lon) const {
  return valid && lat <= north && lat >= south && lon >= west && lon <= east;
}

// One pass over the document, with flags telling which container the reader is in, since "item"
// means a buoy in one and a hot bite in the other. *out is left alone when parsing fails.
bool readMapData(const QByteArray &doc, MapData *out) {
  QXmlStreamReader r(doc);
  MapData m;
  QString startLat, endLat, startLong, endLong;
  bool inMap = false, inHotBites = false, inBuoys = false;
  while (!r.atEnd()) {
    r.readNext();
    // Items and text elements handled below consume their own end tags, so they do not come
    // through here.
    if (r.isEndElement()) {
      if (r.name() == u"map")
        inMap = false;
      else if (r.name() == u"hotbytes")
        inHotBites = false;
      else if (r.name() == u"buoys")
        inBuoys = false;
      continue;
    }
    if (!r.isStartElement())
      continue;
    const auto name = r.name();
    if (name == u"map") {
      inMap = true;
    } else if (name == u"hotbytes") {
      inHotBites = true;
    } else if (name == u"buoys") {
      inBuoys = true;
    } else if (inBuoys && name == u"item") {
      const auto a = r.attributes();
      Buoy b;
      b.label = a.value(QStringLiteral("label")).toString();
      b.latitude = a.value(QStringLiteral("latitude")).toString();
      b.longitude = a.value(QStringLiteral("longitude")).toString();
      b.icon = a.value(QStringLiteral("icon")).toString();
      // Ends at the item's end tag; the parts may come in any order. An unknown part has to be
      // skipped whole, or its end tag would end this loop early. Child elements inside a tooltip
      // or report are flattened to their text, while one inside a link makes the document count as
      // damaged.
      while (r.readNextStartElement()) {
        if (r.name() == u"tooltip")
          b.tooltip = r.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (r.name() == u"report")
          b.report = r.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (r.name() == u"link")
          b.link = r.readElementText().trimmed();
        else
          r.skipCurrentElement();
      }
      m.buoys.push_back(b);
    } else if (inHotBites && name == u"item") {
      const auto a = r.attributes();
      HotBite b;
      b.species = a.value(QStringLiteral("species")).toString();
      b.category = a.value(QStringLiteral("category")).toString();
      b.latitude = a.value(QStringLiteral("latitude")).toString();
      b.longitude = a.value(QStringLiteral("longitude")).toString();
      b.icon = a.value(QStringLiteral("icon")).toString();
      b.date = a.value(QStringLiteral("date")).toString();
      b.note = r.readElementText(QXmlStreamReader::IncludeChildElements);
      m.bites.push_back(b);
    } else if (inMap && name == u"startlat") {
      startLat = r.readElementText();
    } else if (inMap && name == u"endlat") {
      endLat = r.readElementText();
    } else if (inMap && name == u"startlong") {
      startLong = r.readElementText();
    } else if (inMap && name == u"endlong") {
      endLong = r.readElementText();
    } else if (inMap && name == u"location") {
      m.name = r.readElementText();
    } else if (inMap && name == u"width") {
      // Text that is not a whole number gives 0.
      m.width = r.readElementText().toInt();
    } else if (inMap && name == u"height") {
      m.height = r.readElementText().toInt();
    } else if (inMap && name == u"layer" && r.attributes().value(QStringLiteral("name")) == u"basemap") {
      m.baseMap = r.readElementText().trimmed();
    }
  }
  if (r.hasError())
    return false;
  const double a = boundDegrees(startLat), b = boundDegrees(endLat);
  const double c = boundDegrees(startLong), d = boundDegrees(endLong);
  // Start and end may come in either order: latitudes 32 and 34 give south 32 and north 34,
  // longitudes -117 and -119 give west -119 and east -117. A single NaN among the four makes the
  // frame invalid, and contains() then refuses every position.
  m.bounds = {std::max(a, b), std::min(a, b), std::min(c, d), std::max(c, d),
              !std::isnan(a) && !std::isnan(b) && !std::isnan(c) && !std::isnan(d)};
  *out = std::move(m);
  return true;
}

bool withHotBites(const QByteArray &doc, const std::vector<HotBite> &bites, QByteArray *out) {
  return withSection(
      doc, u"hotbytes",
      [&](QXmlStreamWriter &w) {
        // Labels are positions counted from 1 and are written anew each time: remove the second of
        // three bites and the third becomes 2. An empty list leaves an empty section.
        for (std::size_t i = 0; i < bites.size(); ++i)
          writeBite(w, bites[i], int(i) + 1);
      },
      out);
}

bool withBuoys(const QByteArray &doc, const std::vector<Buoy> &buoys, QByteArray *out) {
  return withSection(
      doc, u"buoys",
      [&](QXmlStreamWriter &w) {
        for (std::size_t i = 0; i < buoys.size(); ++i)
          writeBuoy(w, buoys[i], int(i) + 1);
      },
      out);
}

bool withSafeNotes(const QByteArray &doc, QByteArray *out) {
  // Depth 2 is a section of the document, 3 its items, 4 their parts.
  return withSafeText(doc, out, [](int depth, QStringView section, QStringView name) {
    // Text not picked here, a buoy's link for one, is copied as it stands.
    return (depth == 3 && section == u"hotbytes" && name == u"item") ||
           (depth == 4 && section == u"buoys" && (name == u"tooltip" || name == u"report"));
  });
}

bool editMapData(const std::filesystem::path &file, const std::function<bool(MapData &, QString *)> &change,
                 QString *why) {
  return editDocument(
      file,
      [&](const QByteArray &doc, QByteArray *next, QString *reason) {
        // Parsed inside the lock, so the change function sees the items as they are now and can
        // compare fingerprints with them.
        MapData m;
        if (!readMapData(doc, &m)) {
          *reason = QStringLiteral("The region's document is damaged.");
          return false;
        }
        // A refusal leaves the file untouched, and the reason set by the change function reaches
        // the caller.
        if (!change(m, reason))
          return false;
        QByteArray withBites;
        // The second rewrite starts from the result of the first; starting from doc again would
        // lose the new bites.
        if (!withHotBites(doc, m.bites, &withBites) || !withBuoys(withBites, m.buoys, next)) {
          *reason = QStringLiteral("The region's document is damaged.");
          return false;
        }
        return true;
      },
      why);
}

} // namespace fishchart::service::admin

#include "MapDocument.h"

#include "demo/src/Astro.h"
#include "fishchart/service/BoundText.h"

#include <QLocale>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace fishchart::ingest {

namespace {

const char *const Sections[] = {"sstlayers", "chllayers", "cfsstimage", "bitezone"};

QString degMin(double v, bool latitude) {
  const QChar letter = latitude ? (v >= 0 ? u'N' : u'S') : (v >= 0 ? u'E' : u'W');
  const long minutes = std::lround(std::fabs(v) * 60);
  return QStringLiteral("%1.%2.%3").arg(letter).arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
}

// Writes `name`'s element of `previous` as it stands, or an empty one.
void copySection(QXmlStreamWriter &w, const QByteArray &previous, const QString &name) {
  QXmlStreamReader r(previous);
  while (r.readNextStartElement()) {
    if (r.name() != u"mapdata")
      return w.writeEmptyElement(name);
    while (r.readNextStartElement()) {
      if (r.name() != name) {
        r.skipCurrentElement();
        continue;
      }
      QByteArray section;
      QXmlStreamWriter copy(&section);
      for (int depth = 0; !r.atEnd();) {
        copy.writeCurrentToken(r);
        if (r.isStartElement())
          ++depth;
        else if (r.isEndElement() && --depth == 0)
          break;
        r.readNext();
      }
      if (r.hasError())
        break;
      // Whole: replay it into the document.
      QXmlStreamReader again(section);
      while (!again.atEnd()) {
        again.readNext();
        if (!again.isStartDocument() && !again.isEndDocument())
          w.writeCurrentToken(again);
      }
      return;
    }
  }
  w.writeEmptyElement(name);
}

} // namespace

QString boundText(double degrees, bool latitude) { return degMin(degrees, latitude); }

DatedLists readDatedLists(const QByteArray &document) {
  DatedLists out;
  QXmlStreamReader r(document);
  if (!r.readNextStartElement())
    return {};
  while (r.readNextStartElement()) {
    const QString section = r.name().toString();
    bool dated = false;
    for (const char *s : Sections)
      dated = dated || section == QLatin1StringView(s);
    if (!dated) {
      r.skipCurrentElement();
      continue;
    }
    auto &list = out[section];
    while (r.readNextStartElement()) {
      if (r.name() == u"date") {
        const auto a = r.attributes();
        DatedImage d{QDate::fromString(a.value(QStringLiteral("id")).toString(), QStringLiteral("yyyyMMdd")),
                     a.value(QStringLiteral("path")).toString(), a.value(QStringLiteral("min")).toString(),
                     a.value(QStringLiteral("max")).toString()};
        if (d.date.isValid() && !d.path.isEmpty())
          list.push_back(d);
      }
      r.skipCurrentElement();
    }
  }
  if (r.hasError())
    return {};
  return out;
}

QByteArray mapDocument(const RegionConfig &region, const DatedLists &lists, QDate date, const QByteArray &previous) {
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(1);
  w.writeStartDocument();
  w.writeStartElement(QStringLiteral("mapdata"));
  w.writeStartElement(QStringLiteral("map"));
  w.writeTextElement(QStringLiteral("width"), QString::number(region.imageWidth));
  w.writeTextElement(QStringLiteral("height"), QString::number(region.imageHeight()));
  w.writeTextElement(QStringLiteral("startlat"), degMin(region.south, true));
  w.writeTextElement(QStringLiteral("endlat"), degMin(region.north, true));
  w.writeTextElement(QStringLiteral("startlong"), degMin(region.east, false));
  w.writeTextElement(QStringLiteral("endlong"), degMin(region.west, false));
  w.writeTextElement(QStringLiteral("location"), region.name);
  w.writeStartElement(QStringLiteral("layers"));
  auto newest = [&](int section) -> const DatedImage * {
    const auto it = lists.find(QLatin1StringView(Sections[section]));
    return it == lists.end() || it->second.empty() ? nullptr : &it->second.front();
  };
  struct L {
    QString name, title, type;
    int section; // -1: no dated image
    bool button, selected;
  };
  const QString radio = QStringLiteral("radio");
  const std::vector<L> layers = {
      {QStringLiteral("basemap"), QStringLiteral("Base Map"), {}, -1, false, true},
      {QStringLiteral("sstlayer"), QStringLiteral("Sea Surface Temp"), radio, 0, true, true},
      {QStringLiteral("chllayer"), QStringLiteral("Chlorophyll"), radio, 1, true, false},
      {QStringLiteral("cfsstimage"), QStringLiteral("Cloud Free SST"), radio, 2, true, false},
      {QStringLiteral("bitezone"), QStringLiteral("Bite Zones"), radio, 3, true, false},
      {QStringLiteral("mapdetaillayer"), QStringLiteral("Bathymetry"), {}, -2, true, true},
      {QStringLiteral("latlong"), QStringLiteral("Lat/Long Grid"), {}, -1, true, true}};
  // The first temperature layer that has a date is the one selected.
  int selectedSection = newest(0) ? 0 : newest(2) ? 2 : newest(1) ? 1 : -1;
  int n = 0;
  for (const L &l : layers) {
    ++n;
    const DatedImage *d = l.section >= 0 ? newest(l.section) : nullptr;
    if ((l.section >= 0 && !d) || (l.section == -2 && region.depthLabels.empty()))
      continue; // a product never ingested has no layer, nor labels never given
    w.writeStartElement(QStringLiteral("layer"));
    w.writeAttribute(QStringLiteral("id"), QString::number(region.id * 100 + n));
    w.writeAttribute(QStringLiteral("name"), l.name);
    w.writeAttribute(QStringLiteral("title"), l.title);
    w.writeAttribute(QStringLiteral("active"), QStringLiteral("true"));
    w.writeAttribute(QStringLiteral("radiobutton"), l.button ? QStringLiteral("true") : QStringLiteral("false"));
    w.writeAttribute(QStringLiteral("min"), d ? d->min : QString());
    w.writeAttribute(QStringLiteral("max"), d ? d->max : QString());
    const bool selected = l.section < 0 ? l.selected : l.section == selectedSection;
    w.writeAttribute(QStringLiteral("selected"), selected ? QStringLiteral("true") : QStringLiteral("false"));
    w.writeAttribute(QStringLiteral("type"), l.type);
    w.writeAttribute(QStringLiteral("gridcolor"), QStringLiteral("0x000000"));
    w.writeCharacters(d                      ? d->path
                      : l.name == u"basemap" ? QStringLiteral("images/R%1/basemap.png").arg(region.id)
                                             : QString());
    w.writeEndElement();
  }
  w.writeEndElement(); // layers
  w.writeEndElement(); // map

  copySection(w, previous, QStringLiteral("hotbytes"));
  copySection(w, previous, QStringLiteral("buoys"));
  w.writeStartElement(QStringLiteral("bathymetry"));
  for (const DepthLabel &l : region.depthLabels) {
    w.writeStartElement(QStringLiteral("item"));
    w.writeAttribute(QStringLiteral("name"), l.name);
    // Labels sit anywhere: their positions keep seconds.
    w.writeAttribute(QStringLiteral("latitude"), service::boundText(l.lat, true));
    w.writeAttribute(QStringLiteral("longitude"), service::boundText(l.lon, false));
    w.writeAttribute(QStringLiteral("font"), QString::number(l.font));
    w.writeEndElement();
  }
  w.writeEndElement();

  for (int s = 0; s < 4; ++s) {
    w.writeStartElement(QLatin1StringView(Sections[s]));
    const auto it = lists.find(QLatin1StringView(Sections[s]));
    if (it != lists.end())
      for (std::size_t k = 0; k < it->second.size(); ++k) {
        const DatedImage &d = it->second[k];
        w.writeStartElement(QStringLiteral("date"));
        w.writeAttribute(QStringLiteral("id"), d.date.toString(QStringLiteral("yyyyMMdd")));
        w.writeAttribute(QStringLiteral("path"), d.path);
        w.writeAttribute(QStringLiteral("min"), d.min);
        w.writeAttribute(QStringLiteral("max"), d.max);
        if (k == 0)
          w.writeAttribute(QStringLiteral("default"), QStringLiteral("true"));
        w.writeCharacters(QLocale::c().toString(d.date, QStringLiteral("ddd, MMM dd yyyy")));
        w.writeEndElement();
      }
    w.writeEndElement();
  }
  // Sun times for the region's centre: computed in UTC, shown in the zone's clock of that noon.
  const QTimeZone zone = region.timeZone.isEmpty() ? QTimeZone::utc() : QTimeZone(region.timeZone.toUtf8());
  const QDateTime noon(date, QTime(12, 0), zone);
  const int offsetMin = zone.offsetFromUtc(noon) / 60;
  const QString abbreviation = zone.abbreviation(noon);
  const auto sun = demo::astro::sunTimes(date, (region.north + region.south) / 2, (region.east + region.west) / 2, 0);
  // The demo's sun times come in its own clock (US daylight saving added to the offset given): back to UTC.
  const int demoShift = 60 * demo::astro::localOffsetHours(QDateTime(date, QTime(12, 0), QTimeZone::utc()), 0);
  auto clock = [&](double utcMinutes) {
    int m = int(std::lround(utcMinutes)) - demoShift + offsetMin;
    m = ((m % 1440) + 1440) % 1440;
    const int h = m / 60;
    return QStringLiteral("%1:%2 %3 %4")
        .arg(h % 12 == 0 ? 12 : h % 12)
        .arg(m % 60, 2, 10, QChar(u'0'))
        .arg(h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), abbreviation);
  };
  const QDateTime utcNoon = noon.toUTC();
  const double today = 100 * demo::astro::moonIllumination(utcNoon);
  const double before = 100 * demo::astro::moonIllumination(utcNoon.addDays(-1));
  w.writeStartElement(QStringLiteral("sunmoon"));
  w.writeTextElement(QStringLiteral("date"), QLocale::c().toString(date, QStringLiteral("dddd, MMMM d, yyyy")));
  w.writeTextElement(QStringLiteral("sunrise"), clock(sun.riseMinutes));
  w.writeTextElement(QStringLiteral("sunset"), clock(sun.setMinutes));
  w.writeTextElement(QStringLiteral("label1"), today >= before ? QStringLiteral("Waxing") : QStringLiteral("Waning"));
  w.writeTextElement(QStringLiteral("label2"), QStringLiteral("%1% illuminated").arg(int(today)));
  w.writeTextElement(QStringLiteral("beforepercent"), QString::number(before, 'f', 1));
  w.writeTextElement(QStringLiteral("currentpercent"), QString::number(today, 'f', 1));
  w.writeEndElement();

  w.writeEndElement(); // mapdata
  w.writeEndDocument();
  return out;
}

} // namespace fishchart::ingest

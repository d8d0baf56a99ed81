/*
 * Builds a complete demo data set on disk for one date: images, XML documents, HTML pages and a
 * demo account. The function generate works in phases, each reading what the one before stored in
 * RegionData: a first batch of jobs computes the sea fields, makeHotBites derives the catches and
 * the strongest break, a second batch renders the pictures, and the documents follow on the
 * calling thread. Image paths come from shared helpers, so the names in the XML match the files
 * written. Catches and buoy readings come from seeded noise, so map, pages and reports can compute
 * them separately and still agree.
 */
#include "fishchart/demo/Generator.h"

#include "Astro.h"
#include "Noise.h"
#include "Render.h"
#include "fishchart/demo/Model.h"
#include "fishchart/service/BoundText.h"
#include "fishchart/service/Users.h"
#include "fishchart/tides/RegionTides.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <QXmlStreamWriter>

#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace fishchart::demo {

namespace {

// Length of the history. A day index k runs from 0, the requested date, back to 6, and sizes the
// daily, composite and frame vectors.
constexpr int Days = 7;
// File name prefixes by family number. The order has to match LayerNames, the cases of
// renderFamily, the sections array in mapDocument and layers 2 to 5 of its layer list.
const char *const Families[] = {"SST", "CHL", "CFSST", "BiteZone"};
// Names written into the animation indexes; they equal the names of layers 2 to 5 in mapDocument.
const char *const LayerNames[] = {"sstlayer", "chllayer", "cfsstimage", "bitezone"};

QString num(double v, int decimals) { return QString::number(v, 'f', decimals); }
QString dateId(QDate d) { return d.toString(QStringLiteral("yyyyMMdd")); }
// The C locale gives English day and month names whatever the locale of the machine.
QString english(QDate d, const QString &format) { return QLocale::c().toString(d, format); }

using fishchart::service::boundText;

// Formats minutes after midnight as a 12-hour time with its zone. Hour 0 and hour 12 both print as
// 12, so 0 minutes gives 12:00 AM and 750 gives 12:30 PM.
QString clock(double minutes, const QString &zone) {
  int m = int(std::lround(minutes));
  // Wraps times outside the day. The second step is needed because % keeps the sign: -5 stays -5,
  // becomes 1435 and prints as 11:55 PM; 1440 becomes 0.
  m = ((m % 1440) + 1440) % 1440;
  const int h = m / 60;
  return QStringLiteral("%1:%2 %3 %4")
      .arg(h % 12 == 0 ? 12 : h % 12)
      .arg(m % 60, 2, 10, QChar(u'0'))
      .arg(h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), zone);
}

struct Sizes {
  int width, height;
  int frameWidth, frameHeight;
};

// Heights follow the region's extent in degrees, so a degree is as tall as it is wide: 3 degrees
// by 4 at a width of 800 gives 600 rows. Very flat regions still get 8 rows. East must be greater
// than west.
Sizes sizesFor(const Region &r, const Options &o) {
  const double aspect = (r.north - r.south) / (r.east - r.west);
  return {o.imageWidth, std::max(8, int(std::lround(o.imageWidth * aspect))), o.frameWidth,
          std::max(8, int(std::lround(o.frameWidth * aspect)))};
}

// Runs the jobs on a few threads; each job writes its own files.
class Jobs {
public:
  // Add jobs only before run, because the workers read the list without a lock. Whatever a job
  // captures by reference has to live until run returns.
  void add(std::function<QString()> job) { jobs_.push_back(std::move(job)); }
  // The calling thread works too, so threads = 1 starts no other thread. An error does not stop
  // the remaining jobs; the result is the error that was recorded first in time, or an empty
  // string if all succeeded.
  QString run(int threads) {
    std::atomic<std::size_t> next{0};
    std::mutex m;
    QString firstError;
    auto worker = [&] {
      // The atomic increment hands each index to exactly one worker. Each worker ends when it
      // draws an index past the end of the list.
      for (std::size_t i; (i = next++) < jobs_.size();) {
        const QString e = jobs_[i]();
        if (!e.isEmpty()) {
          std::lock_guard lock(m);
          if (firstError.isEmpty())
            firstError = e;
        }
      }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
      pool.emplace_back(worker);
    worker();
    // The workers use next, m and firstError by reference, so they have to end before this
    // function does. Joining also makes the jobs' results visible to the caller.
    for (auto &t : pool)
      t.join();
    // Lets the same object take the next batch, and releases what the finished jobs had captured.
    jobs_.clear();
    return firstError;
  }

private:
  std::vector<std::function<QString()>> jobs_;
};

// Starts an indented XML document in a byte array of the caller, which has to outlive the writer.
// The caller closes its own elements and ends the document through w.
class Xml {
public:
  explicit Xml(QByteArray *out) : w(out) {
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
  }
  QXmlStreamWriter w;
};

// Creates missing directories and replaces an existing file. A directory that could not be made
// shows up as a failed open, so the result of mkpath is not checked here.
bool writeFile(const QString &path, const QByteArray &data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// ---- one region's data set --------------------------------------------------------------------

struct HotBite {
  // The icon is the age class set by makeHotBites; reportsDocument later looks for "Day1" in it to
  // find today's catches. The date is already formatted text.
  QString species, category, icon, date, note;
  double lat, lon;
};

// All that is computed for one region. The region pointer is not owned. The vectors get their
// final size before any job starts, so each job can fill its own slots without a lock.
struct RegionData {
  const Region *region = nullptr;
  Sizes size{};
  std::vector<std::unique_ptr<SeaField>> daily; // index k: k days before the date
  // Same index as daily, but each field lies half a day before its day.
  std::vector<std::unique_ptr<SeaField>> composite;
  std::vector<std::unique_ptr<SeaField>> frames; // oldest first
  std::vector<HotBite> bites;
  // Latitude, then longitude. It is set by makeHotBites and read by the report text and the report
  // pictures.
  std::array<double, 2> hotSpot{}; // strongest temperature break today
};

// Relative to the public directory. The documents carry the path as it is; generate puts the
// public directory in front of it when writing.
QString imageDir(const Region &r) { return QStringLiteral("images/R%1").arg(r.id); }
// Region 3, family 0 and 5 March 2024 give images/R3/SST_20240305.png.
QString datedImage(const Region &r, int family, QDate d) {
  return QStringLiteral("%1/%2_%3.png").arg(imageDir(r), QLatin1StringView(Families[family]), dateId(d));
}
// The hour has two digits: region 3, family 0, 5 March 2024 and hour 6 give
// images/R3/frames/SST_20240305_06.png.
QString frameImage(const Region &r, int family, QDate d, int hour) {
  return QStringLiteral("%1/frames/%2_%3_%4.png")
      .arg(imageDir(r), QLatin1StringView(Families[family]), dateId(d))
      .arg(hour, 2, 10, QChar(u'0'));
}
// Layer 2 of region 3 becomes 302. Ids stay distinct between regions as long as a region has fewer
// than 100 layers.
int layerId(const Region &r, int index) { return r.id * 100 + index; }

QImage renderFamily(int family, const SeaField &field, const render::Box &box, const std::vector<std::uint8_t> &land,
                    int w, int h) {
  // Families 0 and 2 share the temperature renderer and stretch the colours over the range of the
  // field they are given. They differ here only in the last argument.
  switch (family) {
  case 0: return render::temperature(field, box, land, w, h, field.minF(), field.maxF(), true);
  case 1: return render::chlorophyll(field, box, land, w, h);
  case 2: return render::temperature(field, box, land, w, h, field.minF(), field.maxF(), false);
  default: return render::biteZones(field, box, land, w, h);
  }
}

// Family 2 reads the composites, the other three the daily fields. Both the dated images and the
// minimum and maximum in mapDocument go through here, so the written range is that of the rendered
// field. Valid for k from 0 to 6.
const SeaField &fieldFor(const RegionData &rd, int family, int k) {
  return family == 2 ? *rd.composite[std::size_t(k)] : *rd.daily[std::size_t(k)];
}

// Where a species was caught: the right distance from the coast, and for fish of the open sea a
// temperature break.
std::array<double, 2> catchSpot(const Region &r, const SeaField &field, const Species &s, Rng &rng) {
  const Coast &coast = Coast::of(r.id);
  // The centre of the region is the fallback, returned when no try passes the land and distance
  // tests.
  std::array<double, 2> best{(r.north + r.south) / 2, (r.east + r.west) / 2};
  double bestScore = -1;
  int found = 0;
  // Stops after 30 usable spots, or after 4000 tries where the species' distance range covers
  // little or no water in the region.
  for (int tries = 0; tries < 4000 && found < 30; ++tries) {
    // Keeps a margin at the edges: a random value from 0 to 1 lands between 4 and 96 percent of
    // the height, and likewise for the width.
    const double lat = r.south + (0.04 + 0.92 * rng.uniform()) * (r.north - r.south);
    const double lon = r.west + (0.04 + 0.92 * rng.uniform()) * (r.east - r.west);
    if (coast.isLand(lat, lon))
      continue;
    const double d = coast.distanceKm(lat, lon);
    if (d < s.minKm || d > s.maxKm)
      continue;
    ++found;
    // Species that keep at least 8 km offshore compete by temperature gradient, with a small
    // random part that separates near ties. For the others only the random part counts, so any
    // usable spot may win.
    const double score = (s.minKm >= 8 ? field.gradient(lat, lon) : 0) + 0.05 * rng.uniform();
    if (score > bestScore) {
      bestScore = score;
      best = {lat, lon};
    }
  }
  return best;
}

// Draws twice from rng, first the bait and then the wording. The species in b has to be set before
// the call, since one of the wordings quotes it.
QString noteFor(const HotBite &b, double sst, double grad, Rng &rng) {
  const QString t = num(sst, 1);
  const QStringList baits = {
      QStringLiteral("live sardines"), QStringLiteral("cedar plugs"), QStringLiteral("a purple-and-black skirted lure"),
      QStringLiteral("jigs"),          QStringLiteral("fresh squid"), QStringLiteral("trolled ballyhoo"),
      QStringLiteral("swimbaits"),     QStringLiteral("chunked bait")};
  const QString bait = baits[rng.below(int(baits.size()))];
  switch (rng.below(5)) {
  case 0: return QStringLiteral("%1 F water. Steady pick on %2.").arg(t, bait);
  case 1:
    // The size of the break is the gradient times 10, but at least 0.5: a gradient of 0.12 reads
    // as 1.2 F, one of 0.01 as 0.5 F.
    return QStringLiteral("Found %1 F water on a %2 F break with birds working and bait on the meter. Three "
                          "hookups on %3 before the bite slowed around noon.")
        .arg(t, num(std::max(0.5, grad * 10), 1), bait);
  case 2: return QStringLiteral("Limits by 9 am on %1; water %2 F and clean.").arg(bait, t);
  case 3:
    return QStringLiteral("Slow morning, then the current turned and the %1 came up on the edge of the green "
                          "water. Best action on %2 in %3 F water; several boats in the area by afternoon.")
        .arg(b.species.toLower(), bait, t);
  default: return QStringLiteral("Marked fish at %1 F; two on %2.").arg(t, bait);
  }
}

// Needs the daily fields to be complete. Fills the catches first and then hotSpot.
void makeHotBites(RegionData &rd, QDate date) {
  const Region &r = *rd.region;
  // Seeded from region and date, so a repeated run draws the same catches. Region 2 on 1 January
  // 2000 gives 2000006 + 2451545 = 4451551. One more or one fewer draw anywhere in the loop
  // changes all later catches of the region.
  Rng rng(std::uint64_t(r.id) * 1000003ull + std::uint64_t(date.toJulianDay()));
  const int count = 14 + r.id % 3;
  for (int i = 0; i < count; ++i) {
    // Goes round the species list in order, which must not be empty because its size is the
    // divisor.
    const Species &s = r.species[std::size_t(i) % r.species.size()];
    // As 3 and 5 share no factor, five catches in a row cover all five ages. For region 1 they run
    // 1, 4, 2, 0, 3. This also means each region has catches of today.
    const int age = (i * 3 + r.id) % 5; // 0 today ... 4 four days ago, evenly
    // The field of the day of the catch, so that spot, temperature and note fit the date shown.
    const SeaField &field = *rd.daily[std::size_t(age)];
    const auto spot = catchSpot(r, field, s, rng);
    HotBite b;
    b.species = s.name;
    b.category = s.category;
    // Ages 3 and 4 share one icon.
    b.icon = age == 0   ? QStringLiteral("Day1")
             : age == 1 ? QStringLiteral("Day2")
             : age == 2 ? QStringLiteral("Day3")
                        : QStringLiteral("Day45");
    b.date = date.addDays(-age).toString(QStringLiteral("MM/dd/yyyy"));
    b.lat = spot[0];
    b.lon = spot[1];
    b.note = noteFor(b, field.sst(spot[0], spot[1]), field.gradient(spot[0], spot[1]), rng);
    rd.bites.push_back(b);
  }
  // The strongest break of the day, away from the coast: the reports talk about it.
  const SeaField &today = *rd.daily[0];
  const Coast &coast = Coast::of(r.id);
  // Below a gradient of 0, so that even a field without any break yields a spot.
  double best = -1;
  for (int y = 5; y < 95; ++y)
    for (int x = 5; x < 95; ++x) {
      // A grid in steps of one percent, counted from the north-west corner. The outer 5 percent
      // are left out.
      const double lat = r.north - y * (r.north - r.south) / 100, lon = r.west + x * (r.east - r.west) / 100;
      // The same 8 km from which catchSpot starts to look for temperature breaks.
      if (coast.isLand(lat, lon) || coast.distanceKm(lat, lon) < 8)
        continue;
      const double g = today.gradient(lat, lon);
      if (g > best) {
        best = g;
        rd.hotSpot = {lat, lon};
      }
    }
}

// Units are in the names: knots, degrees, feet, seconds, Fahrenheit and inches. The text in when
// looks like "Mar 05 10:00".
struct BuoyReading {
  QString when;
  double windKt, gustKt, windDir, waveFt, periodS, waterF, airF, pressureIn;
};

// Depends only on its arguments, so the map popup and the 10:00 row of the buoy page show the same
// values. The field passed in should be the one of the given date, because the water temperature
// comes from it.
BuoyReading buoyReading(const Region &r, const Buoy &b, const SeaField &field, QDate date, int hour) {
  // Days since 1 January 2000 with the hour as a fraction: 06:00 on 2 January 2000 gives 1.25. It
  // runs on across midnight, so the noise does not start afresh each day.
  const double t = double(QDate(2000, 1, 1).daysTo(date)) + hour / 24.0;
  // The station number keeps the buoys apart, and the small additions below give each quantity its
  // own series. toInt returns 0 for an id that is not a number, so such buoys would share their
  // seed.
  const std::uint32_t seed = std::uint32_t(b.id.toInt());
  BuoyReading out;
  out.when = QStringLiteral("%1 %2:00").arg(english(date, QStringLiteral("MMM dd"))).arg(hour, 2, 10, QChar(u'0'));
  out.windKt = 11 + 7 * valueNoise(seed, t * 1.5, 0.5, 0.25);
  // Gusts follow the wind: a noise value of 0.5 gives 14.5 kt of wind and gusts of 20.85 kt.
  out.gustKt = out.windKt * 1.3 + 2;
  // Adding 360 before the remainder keeps the direction from turning negative, as compass
  // requires. A noise value of 0.9 gives 372 + 360 = 732, which becomes 12 degrees.
  out.windDir = std::fmod(300 + 80 * valueNoise(seed + 1, t, 1.5, 0.5) + 360, 360);
  out.waveFt = 4 + 2.5 * valueNoise(seed + 2, t * 0.8, 2.5, 0.5);
  out.periodS = 11 + 3 * valueNoise(seed + 3, t * 0.5, 3.5, 0.5);
  out.waterF = field.sst(b.lat, b.lon);
  // The sine adds the daily course: 3 F more at 15:00 and 3 F less at 03:00.
  out.airF = out.waterF - 2 + 4 * valueNoise(seed + 4, t * 2, 4.5, 0.5) + 3 * std::sin(2 * 3.14159 * (hour - 9) / 24);
  out.pressureIn = 30.0 + 0.2 * valueNoise(seed + 5, t * 0.7, 5.5, 0.5);
  Q_UNUSED(r);
  return out;
}

QString compass(double deg) {
  static const char *const names[] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                      "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
  // Rounds to the nearest of 16 points. The remainder brings the top end back to north: 350 / 22.5
  // rounds to 16 and becomes 0. Negative angles must be normalised before the call.
  return QLatin1StringView(names[int(std::lround(deg / 22.5)) % 16]);
}

// ---- documents ---------------------------------------------------------------------------------

QByteArray mapDocument(const RegionData &rd, QDate date) {
  // Needs the fields and the catches of the region to be complete; it only reads them. The
  // sections are written in sequence, and each element has to be closed before its sibling starts.
  const Region &r = *rd.region;
  QByteArray out;
  Xml x(&out);
  auto &w = x.w;
  w.writeStartElement(QStringLiteral("mapdata"));
  w.writeStartElement(QStringLiteral("map"));
  // The pixel size of the base map and the dated images, not that of the animation frames.
  w.writeTextElement(QStringLiteral("width"), QString::number(rd.size.width));
  w.writeTextElement(QStringLiteral("height"), QString::number(rd.size.height));
  w.writeTextElement(QStringLiteral("startlat"), r.startLat);
  w.writeTextElement(QStringLiteral("endlat"), r.endLat);
  w.writeTextElement(QStringLiteral("startlong"), r.startLong);
  w.writeTextElement(QStringLiteral("endlong"), r.endLong);
  w.writeTextElement(QStringLiteral("location"), r.name);
  w.writeStartElement(QStringLiteral("layers"));
  // An empty path, min or max is written as it is: the layer element then has no text, or an empty
  // attribute.
  struct L {
    QString name, title, type, path, min, max;
    bool button, selected;
  };
  const SeaField &today = *rd.daily[0];
  const SeaField &todayCf = *rd.composite[0];
  // The order is part of the format, because ids are numbered by position. The four image families
  // have to stay at positions 2 to 5, where generate expects them when it names the animation
  // files.
  const std::vector<L> layers = {
      {QStringLiteral("basemap"), QStringLiteral("Base Map"), QString(), imageDir(r) + QStringLiteral("/basemap.png"),
       QString(), QString(), false, true},
      {QStringLiteral("sstlayer"), QStringLiteral("Sea Surface Temp"), QStringLiteral("radio"), datedImage(r, 0, date),
       num(today.minF(), 1), num(today.maxF(), 1), true, true},
      {QStringLiteral("chllayer"), QStringLiteral("Chlorophyll"), QStringLiteral("radio"), datedImage(r, 1, date),
       QStringLiteral("0.01"), QStringLiteral("100"), true, false},
      {QStringLiteral("cfsstimage"), QStringLiteral("Cloud Free SST"), QStringLiteral("radio"), datedImage(r, 2, date),
       num(todayCf.minF(), 1), num(todayCf.maxF(), 1), true, false},
      {QStringLiteral("bitezone"), QStringLiteral("Bite Zones"), QStringLiteral("radio"), datedImage(r, 3, date),
       QString(), QString(), true, false},
      {QStringLiteral("mapdetaillayer"), QStringLiteral("Bathymetry"), QString(), QString(), QString(), QString(), true,
       true},
      {QStringLiteral("latlong"), QStringLiteral("Lat/Long Grid"), QString(), QString(), QString(), QString(), true,
       true},
      {QStringLiteral("hotebytelocation"), QStringLiteral("Hot Bites"), QString(), QString(), QString(), QString(),
       true, true},
      {QStringLiteral("buyos"), QStringLiteral("Buoys"), QString(), QString(), QString(), QString(), true, true}};
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const L &l = layers[i];
    w.writeStartElement(QStringLiteral("layer"));
    // Counted from 1, so sstlayer of region 3 gets id 302, and its frames are listed in
    // animation/302.xml.
    w.writeAttribute(QStringLiteral("id"), QString::number(layerId(r, int(i) + 1)));
    w.writeAttribute(QStringLiteral("name"), l.name);
    w.writeAttribute(QStringLiteral("title"), l.title);
    w.writeAttribute(QStringLiteral("active"), QStringLiteral("true"));
    w.writeAttribute(QStringLiteral("radiobutton"), l.button ? QStringLiteral("true") : QStringLiteral("false"));
    w.writeAttribute(QStringLiteral("min"), l.min);
    w.writeAttribute(QStringLiteral("max"), l.max);
    w.writeAttribute(QStringLiteral("selected"), l.selected ? QStringLiteral("true") : QStringLiteral("false"));
    w.writeAttribute(QStringLiteral("type"), l.type);
    w.writeAttribute(QStringLiteral("gridcolor"), QStringLiteral("0x000000"));
    w.writeCharacters(l.path);
    w.writeEndElement();
  }
  w.writeEndElement(); // layers
  w.writeEndElement(); // map

  w.writeStartElement(QStringLiteral("hotbytes"));
  for (std::size_t i = 0; i < rd.bites.size(); ++i) {
    const HotBite &b = rd.bites[i];
    w.writeStartElement(QStringLiteral("item"));
    w.writeAttribute(QStringLiteral("label"), QString::number(i + 1));
    w.writeAttribute(QStringLiteral("species"), b.species);
    w.writeAttribute(QStringLiteral("category"), b.category);
    w.writeAttribute(QStringLiteral("latitude"), boundText(b.lat, true));
    w.writeAttribute(QStringLiteral("longitude"), boundText(b.lon, false));
    w.writeAttribute(QStringLiteral("icon"), b.icon);
    w.writeAttribute(QStringLiteral("date"), b.date);
    w.writeCharacters(b.note);
    w.writeEndElement();
  }
  w.writeEndElement();

  w.writeStartElement(QStringLiteral("buoys"));
  const Coast &coast = Coast::of(r.id);
  int n = 0;
  for (const Buoy &b : r.buoys) {
    // Buoys that the coastline data puts on land do not appear on the map. The counter n rises
    // only for buoys written, so the numbers have no gaps.
    if (coast.isLand(b.lat, b.lon))
      continue;
    // Hour 10 goes with the "10:00" spelled out in the report text below; change both together.
    const BuoyReading now = buoyReading(r, b, today, date, 10);
    w.writeStartElement(QStringLiteral("item"));
    w.writeAttribute(QStringLiteral("number"), QString::number(++n));
    w.writeAttribute(QStringLiteral("label"), QStringLiteral("%1 %2").arg(b.id, b.name));
    w.writeAttribute(QStringLiteral("latitude"), boundText(b.lat, true));
    w.writeAttribute(QStringLiteral("longitude"), boundText(b.lon, false));
    w.writeAttribute(QStringLiteral("icon"), QStringLiteral("YellowRound"));
    // The longitude is negated because western longitudes are negative while the text says W.
    w.writeTextElement(QStringLiteral("tooltip"),
                       QStringLiteral("Moored buoy %1, %2<br/>%3 N %4 W<br/>Water %5 F, waves %6 ft")
                           .arg(b.id, b.name, num(b.lat, 3), num(-b.lon, 3), num(now.waterF, 1), num(now.waveFt, 1)));
    // The first arg call fills %1 to %9. That leaves %10 as the lowest placeholder, which the
    // second call fills with the pressure.
    w.writeTextElement(
        QStringLiteral("report"),
        QStringLiteral("<b>%1</b><br/>%2 10:00<br/><br/><b>Wind:</b> %3 %4 kt, gusts %5 kt<br/><b>Waves:</b> %6 ft "
                       "at %7 s<br/><b>Water:</b> %8 F<br/><b>Air:</b> %9 F<br/><b>Pressure:</b> %10 in")
            .arg(b.name, english(date, QStringLiteral("MMM dd")), compass(now.windDir), num(now.windKt, 0),
                 num(now.gustKt, 0), num(now.waveFt, 1), num(now.periodS, 0), num(now.waterF, 1), num(now.airF, 1))
            .arg(num(now.pressureIn, 2)));
    // Must match the path under the public directory to which generate writes the result of
    // buoyPage.
    w.writeTextElement(QStringLiteral("link"), QStringLiteral("pages/R%1/buoy_%2.html").arg(r.id).arg(b.id));
    w.writeEndElement();
  }
  w.writeEndElement();

  w.writeStartElement(QStringLiteral("bathymetry"));
  for (const Feature &f : r.features) {
    w.writeStartElement(QStringLiteral("item"));
    w.writeAttribute(QStringLiteral("name"), f.name);
    w.writeAttribute(QStringLiteral("latitude"), boundText(f.lat, true));
    w.writeAttribute(QStringLiteral("longitude"), boundText(f.lon, false));
    // A font word, where the feature has one, takes the place of the numeric font.
    w.writeAttribute(QStringLiteral("font"), f.fontWord.isEmpty() ? QString::number(f.font) : f.fontWord);
    w.writeEndElement();
  }
  w.writeEndElement();

  // Element names by family number. The first two differ from the layer names by a final s.
  const char *const sections[] = {"sstlayers", "chllayers", "cfsstimage", "bitezone"};
  for (int fam = 0; fam < 4; ++fam) {
    w.writeStartElement(QLatin1StringView(sections[fam]));
    for (int k = 0; k < Days; ++k) {
      const QDate d = date.addDays(-k);
      // The same field the dated image is drawn from, so the temperature range below fits its
      // colours.
      const SeaField &f = fieldFor(rd, fam, k);
      w.writeStartElement(QStringLiteral("date"));
      w.writeAttribute(QStringLiteral("id"), dateId(d));
      w.writeAttribute(QStringLiteral("path"), datedImage(r, fam, d));
      // Chlorophyll carries the fixed range that its entry in the layer list has, whatever the
      // field holds.
      if (fam == 1) {
        w.writeAttribute(QStringLiteral("min"), QStringLiteral("0.01"));
        w.writeAttribute(QStringLiteral("max"), QStringLiteral("100"));
      } else {
        w.writeAttribute(QStringLiteral("min"), num(f.minF(), 1));
        w.writeAttribute(QStringLiteral("max"), num(f.maxF(), 1));
      }
      // Only the requested date is the default; its path equals the one in the layer list.
      if (k == 0)
        w.writeAttribute(QStringLiteral("default"), QStringLiteral("true"));
      w.writeCharacters(english(d, QStringLiteral("ddd, MMM dd yyyy")));
      w.writeEndElement();
    }
    w.writeEndElement();
  }

  // Sun times are taken at the centre of the region and stand for all of it.
  const double lat = (r.north + r.south) / 2, lon = (r.east + r.west) / 2;
  const auto sun = astro::sunTimes(date, lat, lon, r.utcOffset);
  const QDateTime noon(date, QTime(12, 0), QTimeZone::utc());
  const int offset = astro::localOffsetHours(noon, r.utcOffset);
  // The zone name follows from the offset: a standard offset of -8 with a result of -7 selects
  // zoneDst.
  const QString zone = offset == r.utcOffset ? r.zoneStd : r.zoneDst;
  // Moves the clock reading 12:00 to the moment it stands for: an offset of -7 turns it into 19:00
  // UTC.
  const QDateTime localNoon = noon.addSecs(-qint64(offset) * 3600);
  const double today100 = 100 * astro::moonIllumination(localNoon);
  // The same hour a day earlier, so the comparison shows whether the lit part grows. Equal values
  // count as waxing.
  const double before100 = 100 * astro::moonIllumination(localNoon.addDays(-1));
  w.writeStartElement(QStringLiteral("sunmoon"));
  w.writeTextElement(QStringLiteral("date"), english(date, QStringLiteral("dddd, MMMM d, yyyy")));
  w.writeTextElement(QStringLiteral("sunrise"), clock(sun.riseMinutes, zone));
  w.writeTextElement(QStringLiteral("sunset"), clock(sun.setMinutes, zone));
  w.writeTextElement(QStringLiteral("label1"),
                     today100 >= before100 ? QStringLiteral("Waxing") : QStringLiteral("Waning"));
  // The label cuts off the decimals while currentpercent rounds to one: 49.97 gives "49%
  // illuminated" and 50.0.
  w.writeTextElement(QStringLiteral("label2"), QStringLiteral("%1% illuminated").arg(int(today100)));
  w.writeTextElement(QStringLiteral("beforepercent"), num(before100, 1));
  w.writeTextElement(QStringLiteral("currentpercent"), num(today100, 1));
  w.writeEndElement();

  w.writeEndElement(); // mapdata
  w.writeEndDocument();
  return out;
}

// Local midnight of a day as a moment.
QDateTime localMidnight(const Region &r, QDate d) {
  // Works in two steps because daylight saving can only be looked up for a known moment. For an
  // offset of -8, 1 July first becomes 08:00 UTC, is found to lie in daylight time and moves to
  // 07:00 UTC.
  QDateTime utc(d, QTime(0, 0), QTimeZone::utc());
  utc = utc.addSecs(-qint64(r.utcOffset) * 3600);
  return utc.addSecs(-qint64(astro::localOffsetHours(utc, r.utcOffset) - r.utcOffset) * 3600);
}

// Three days from the date, each with 48 heights from 00:00 to 23:30. generate uses this only for
// regions whose tide file writeRegionTides did not write.
QByteArray tideDocument(const Region &r, QDate date) {
  QByteArray out;
  Xml x(&out);
  auto &w = x.w;
  w.writeStartElement(QStringLiteral("tides"));
  w.writeAttribute(QStringLiteral("station"), r.tideStation);
  w.writeAttribute(QStringLiteral("datum"), QStringLiteral("MLLW"));
  w.writeAttribute(QStringLiteral("units"), QStringLiteral("feet"));
  for (int day = 0; day < 3; ++day) {
    const QDate d = date.addDays(day);
    w.writeStartElement(QStringLiteral("date%1").arg(day + 1));
    w.writeAttribute(QStringLiteral("label"), english(d, QStringLiteral("ddd, MMM d")));
    const QDateTime start = localMidnight(r, d);
    for (int m = 0; m < 24 * 60; m += 30) {
      w.writeStartElement(QStringLiteral("time"));
      w.writeAttribute(QStringLiteral("value"), num(astro::tideHeight(r, start.addSecs(qint64(m) * 60)), 2));
      w.writeCharacters(QStringLiteral("%1:%2").arg(m / 60, 2, 10, QChar(u'0')).arg(m % 60, 2, 10, QChar(u'0')));
      w.writeEndElement();
    }
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndDocument();
  return out;
}

// Highs and lows of a local day, as text for the reports.
QString tideTurns(const Region &r, QDate d) {
  // Samples the curve every 10 minutes and reports each middle sample where the direction turns,
  // so times are exact to the step only.
  const QDateTime start = localMidnight(r, d);
  const QDateTime noon(d, QTime(12, 0), QTimeZone::utc());
  const QString zone = astro::localOffsetHours(noon, r.utcOffset) == r.utcOffset ? r.zoneStd : r.zoneDst;
  QStringList parts;
  // Starting 10 minutes before midnight lets a turn at 00:00 itself be found. The last sample
  // judged is 23:50, so a turn at 24:00 is left to the next day.
  double prev = astro::tideHeight(r, start.addSecs(-600)), cur = astro::tideHeight(r, start);
  for (int m = 10; m <= 24 * 60; m += 10) {
    const double next = astro::tideHeight(r, start.addSecs(qint64(m) * 60));
    // Strict on one side only, so two equal samples at the top count once: with 1, 2, 2, 1 the
    // first 2 is a high and the second is not.
    if ((cur > prev && cur >= next) || (cur < prev && cur <= next))
      parts << QStringLiteral("%1 %2 ft at %3")
                   .arg(cur > prev ? QStringLiteral("high") : QStringLiteral("low"), num(cur, 1), clock(m - 10, zone));
    prev = cur;
    cur = next;
  }
  return parts.join(QStringLiteral(", "));
}

// Draws three days from local midnight into a plot between x = 10 and x = 410.
QImage tidePicture(const Region &r, QDate date) {
  QImage img(420, 200, QImage::Format_RGB32);
  img.fill(qRgb(0xF4, 0xF8, 0xFB));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0xC8, 0xD6, 0xE0), 1));
  // Thirteen lines make twelve gaps over 72 hours, so the grid marks every 6 hours.
  for (int i = 0; i <= 12; ++i)
    p.drawLine(QPointF(10 + i * 400.0 / 12, 10), QPointF(10 + i * 400.0 / 12, 190));
  const QDateTime start = localMidnight(r, date);
  QPainterPath path;
  for (int m = 0; m <= 3 * 24 * 60; m += 20) {
    const double h = astro::tideHeight(r, start.addSecs(qint64(m) * 60));
    // The zero level lies at y = 170 with 22 pixels to the foot, so 5 ft is drawn at y = 60.
    const QPointF pt(10 + m * 400.0 / (3 * 24 * 60), 170 - h * 22);
    // The first point has to be a move, as an empty path would otherwise draw a line from the
    // origin.
    m == 0 ? path.moveTo(pt) : path.lineTo(pt);
  }
  // The area is a closed copy, so that the stroke below follows only the curve and not the bottom
  // and sides.
  QPainterPath fill = path;
  fill.lineTo(410, 190);
  fill.lineTo(10, 190);
  fill.closeSubpath();
  p.fillPath(fill, QColor(0x7F, 0xB3, 0xD5, 160));
  p.setPen(QPen(QColor(0x1F, 0x4E, 0x79), 2));
  p.drawPath(path);
  return img;
}

// Paints on its own copy of the image. The position is given as fractions of width and height,
// with 0, 0 at the top left.
QImage markedCrop(QImage img, double relX, double relY) {
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(relX * img.width(), relY * img.height());
  // The wider black ring under the white one leaves a dark edge, so the mark shows on light and on
  // dark colours.
  p.setPen(QPen(Qt::black, 4));
  p.drawEllipse(c, 18, 18);
  p.setPen(QPen(Qt::white, 2));
  p.drawEllipse(c, 18, 18);
  return img;
}

// Expects exactly the four pictures generate passes, in this order: temperature crop, chlorophyll
// crop, tides, outlook. The texts mark the places for pictures with [image].
QByteArray reportsDocument(const RegionData &rd, QDate date, const QStringList &pictures) {
  const Region &r = *rd.region;
  const SeaField &today = *rd.daily[0];
  QStringList species;
  for (const HotBite &b : rd.bites)
    if (b.icon == u"Day1" && !species.contains(b.species))
      species << b.species;
  // Keeps the sentence about recent catches from ending empty. It relies on makeHotBites having
  // added at least one catch.
  if (species.isEmpty())
    species << rd.bites.front().species;
  const double spotF = today.sst(rd.hotSpot[0], rd.hotSpot[1]);
  QByteArray out;
  Xml x(&out);
  auto &w = x.w;
  w.writeStartElement(QStringLiteral("reports"));
  // Writes one report. The images are listed in the order in which the markers appear in the text.
  auto item = [&](const QString &title, const QString &content, const QStringList &images) {
    w.writeStartElement(QStringLiteral("item"));
    w.writeTextElement(QStringLiteral("title"), title);
    w.writeTextElement(QStringLiteral("content"), content);
    w.writeStartElement(QStringLiteral("images"));
    for (const QString &i : images)
      w.writeTextElement(QStringLiteral("image"), i);
    w.writeEndElement();
    w.writeEndElement();
  };
  item(QStringLiteral("Offshore"),
       QStringLiteral("<p><b>%1, %2</b></p><p>Surface temperatures across the %3 run from %4 F to %5 F. The "
                      "strongest break today lies near %6 %7, where the water reads %8 F on the warm side.</p>"
                      "[image]<p>Chlorophyll is highest along the coast and on the edges of the cooler water; the "
                      "clean blue water beyond the break is where the pelagics have been feeding.</p>[image]"
                      "<p>Recent catches: %9.</p>")
           .arg(english(date, QStringLiteral("dddd")), english(date, QStringLiteral("MMMM d")), r.name,
                num(today.minF(), 0), num(today.maxF(), 0), boundText(rd.hotSpot[0], true),
                boundText(rd.hotSpot[1], false), num(spotF, 1), species.join(QStringLiteral(", "))),
       {pictures[0], pictures[1]});
  item(QStringLiteral("Inshore"),
       QStringLiteral("<p><b>Tides at %1</b></p><p>Today: %2.</p>[image]<p>Fish the last two hours of the "
                      "incoming tide around the points and the jetties; the moving water brings the bait in.</p>")
           .arg(r.tideStation, tideTurns(r, date)),
       {pictures[2]});
  // One marker more than pictures: readers lay the text out without one.
  item(QStringLiteral("Outlook"),
       QStringLiteral("<p><b>The next few days out of %1</b></p><p>The cloud-free picture shows the warm water "
                      "holding its shape; expect the break to drift a few miles a day.</p>[image]<p>Tomorrow's "
                      "tides: %2.</p>[image]<p>Check the chart again in the morning before you head out.</p>")
           .arg(r.city, tideTurns(r, date.addDays(1))),
       {pictures[3]});
  w.writeEndElement();
  w.writeEndDocument();
  return out;
}

// A table of 28 readings, four a day for seven days, newest first. The style sheet link climbs two
// directories because the page lies in pages/R<id>/ under the public directory.
QByteArray buoyPage(const RegionData &rd, const Buoy &b, QDate date) {
  QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Buoy %1</title>"
                                "<link rel=\"stylesheet\" href=\"../../swfData/styles.css\"></head><body>\n"
                                "<h1>Moored buoy %1, %2</h1>\n<p>%3 N, %4 W</p>\n<table>\n<tr><th>Time</th>"
                                "<th>Wind</th><th>Gusts</th><th>Waves</th><th>Period</th><th>Water</th><th>Air</th>"
                                "<th>Pressure</th></tr>\n")
                     .arg(b.id, b.name.toHtmlEscaped(), num(b.lat, 3), num(-b.lon, 3));
  for (int k = 0; k < Days; ++k)
    for (int hour : {22, 16, 10, 4}) {
      // Each row uses the field of its own day. The row for today at 10:00 repeats the values of
      // the map popup.
      const BuoyReading v = buoyReading(*rd.region, b, *rd.daily[std::size_t(k)], date.addDays(-k), hour);
      html += QStringLiteral("<tr><td>%1</td><td>%2 %3 kt</td><td>%4 kt</td><td>%5 ft</td><td>%6 s</td>"
                             "<td>%7 F</td><td>%8 F</td><td>%9 in</td></tr>\n")
                  .arg(v.when, compass(v.windDir), num(v.windKt, 0), num(v.gustKt, 0), num(v.waveFt, 1),
                       num(v.periodS, 0), num(v.waterF, 1), num(v.airF, 1), num(v.pressureIn, 2));
    }
  html += QStringLiteral("</table>\n</body></html>\n");
  return html.toUtf8();
}

QByteArray regionList() {
  QByteArray out;
  Xml x(&out);
  x.w.writeStartElement(QStringLiteral("regions"));
  for (const Region &r : regions()) {
    x.w.writeStartElement(QStringLiteral("region"));
    x.w.writeTextElement(QStringLiteral("id"), QString::number(r.id));
    x.w.writeTextElement(QStringLiteral("name"), r.name);
    x.w.writeEndElement();
  }
  x.w.writeEndElement();
  x.w.writeEndDocument();
  return out;
}

QByteArray configDocument(QDate date) {
  QByteArray out;
  Xml x(&out);
  x.w.writeStartElement(QStringLiteral("config"));
  x.w.writeTextElement(QStringLiteral("service"), QStringLiteral("Fishing chart reference service"));
  x.w.writeTextElement(QStringLiteral("dataset"), QStringLiteral("demo"));
  // The date of the data set, not the time of the run, so a repeated run writes the same text.
  x.w.writeTextElement(QStringLiteral("generated"), date.toString(Qt::ISODate));
  x.w.writeTextElement(QStringLiteral("temperatureunit"), QStringLiteral("F"));
  x.w.writeEndElement();
  x.w.writeEndDocument();
  return out;
}

QByteArray registrationFlag() {
  QByteArray out;
  Xml x(&out);
  x.w.writeStartElement(QStringLiteral("register"));
  x.w.writeTextElement(QStringLiteral("show_register"), QStringLiteral("0"));
  x.w.writeEndElement();
  x.w.writeEndDocument();
  return out;
}

QByteArray helpDocument() {
  struct H {
    const char *name, *text;
    int x, y;
  };
  // Each button beside the control it explains on the 480 x 320 chart screen.
  static const H items[] = {
      {"Region", "Tap the back button to choose another region.", 30, 8},
      {"Readout", "Touch the chart: latitude, longitude and the water temperature under your finger show here.", 8, 60},
      {"Legend", "Tap a tab to open the legend of a layer; tap it again to close it.", 230, 84},
      {"Zoom", "Zoom in and out with plus and minus, or pinch the chart with two fingers.", 46, 142},
      {"Layers", "Switch the satellite layers, the grid, hot bites, buoys and depth labels on and off.", 326, 132},
      {"Dates", "Pick the date of the shown satellite layer.", 326, 66},
      {"Sun and moon", "Sunrise, sunset and the moon phase of the day.", 326, 198},
      {"Reports", "Tides, buoy reports, the hot-bite table and the written fishing reports.", 326, 264},
      {"Hot bites", "Tap a numbered marker to read what was caught there and when.", 200, 160},
      {"Buoys", "Tap a buoy for its latest report; add up to three to the buoy report.", 202, 108}};
  QByteArray out;
  Xml x(&out);
  x.w.writeStartElement(QStringLiteral("help"));
  for (const H &h : items) {
    x.w.writeStartElement(QStringLiteral("item"));
    x.w.writeAttribute(QStringLiteral("name"), QString::fromLatin1(h.name));
    // The texts in the table above are read as Latin-1, so other characters would need a different
    // conversion.
    x.w.writeAttribute(QStringLiteral("text"), QString::fromLatin1(h.text));
    x.w.writeAttribute(QStringLiteral("x"), QString::number(h.x));
    x.w.writeAttribute(QStringLiteral("y"), QString::number(h.y));
    x.w.writeEndElement();
  }
  x.w.writeEndElement();
  x.w.writeEndDocument();
  return out;
}

QByteArray styleSheet() {
  return QByteArrayLiteral("p {\n  font-family: Verdana, Arial, Helvetica, sans-serif;\n  font-size: 12px;\n"
                           "  color: #000000;\n}\n"
                           "a {\n  color: #0000FF;\n  text-decoration: underline;\n}\n"
                           "a:hover {\n  color: #720000;\n}\n"
                           "b {\n  font-weight: bold;\n}\n"
                           "h1 {\n  font-family: Verdana, Arial, Helvetica, sans-serif;\n  font-size: 16px;\n"
                           "  color: #720000;\n}\n"
                           "table {\n  font-family: Verdana, Arial, Helvetica, sans-serif;\n  font-size: 12px;\n}\n"
                           "th {\n  text-align: left;\n  background-color: #E6EEF4;\n}\n"
                           ".title {\n  font-size: 14px;\n  font-weight: bold;\n  color: #720000;\n}\n");
}

// Lists the frames oldest first, from six days back to the date. Paths come from frameImage, as
// they do in the jobs that write the pictures.
QByteArray animationIndex(const Region &r, int family, QDate date, int framesPerDay) {
  QByteArray out;
  Xml x(&out);
  x.w.writeStartElement(QStringLiteral("animation"));
  x.w.writeAttribute(QStringLiteral("type"), QLatin1StringView(LayerNames[family]));
  for (int k = Days - 1; k >= 0; --k) {
    const QDate d = date.addDays(-k);
    x.w.writeStartElement(QStringLiteral("day"));
    x.w.writeAttribute(QStringLiteral("date"), d.toString(Qt::ISODate));
    for (int f = 0; f < framesPerDay; ++f) {
      // Whole hours by integer division: 4 frames a day give 0, 6, 12 and 18, while 5 give 0, 4,
      // 9, 14 and 19. With at most 24 frames the hours stay distinct. generate uses the same
      // expression for the file names, so both have to change together.
      const int hour = f * 24 / framesPerDay;
      x.w.writeStartElement(QStringLiteral("frame"));
      x.w.writeAttribute(QStringLiteral("time"), QStringLiteral("%1:00").arg(hour, 2, 10, QChar(u'0')));
      x.w.writeCharacters(frameImage(r, family, d, hour));
      x.w.writeEndElement();
    }
    x.w.writeEndElement();
  }
  x.w.writeEndElement();
  x.w.writeEndDocument();
  return out;
}

} // namespace

bool generate(const std::filesystem::path &out, QDate date, QString *error) {
  return generate(out, date, Options(), error);
}

// Returns false at the first phase that fails, with the reason in error. Files written up to then
// stay in place.
bool generate(const std::filesystem::path &outPath, QDate date, const Options &options, QString *error) {
  // The caller may pass a null error when it does not want the reason.
  auto fail = [error](const QString &why) {
    if (error)
      *error = why;
    return false;
  };
  if (!date.isValid())
    return fail(QStringLiteral("invalid date"));
  if (options.imageWidth < 16 || options.imageWidth > 8000 || options.frameWidth < 16 || options.frameWidth > 4000)
    return fail(QStringLiteral("image widths must lie between 16 and 8000 pixels"));
  // An odd number of frames is pulled into the range instead of being refused, unlike the image
  // widths above.
  const int framesPerDay = std::clamp(options.framesPerDay, 1, 24);
  // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of 1.
  const int threads = options.threads > 0 ? options.threads : std::max(1, int(std::thread::hardware_concurrency()));
  const QString out = QString::fromStdString(outPath.string());
  const QString pub = out + QStringLiteral("/public/");
  if (!QDir().mkpath(pub))
    return fail(QStringLiteral("cannot create %1").arg(out));
  // A distance of 1000 km or more from the centre to the coast is taken as a sign that no
  // coastline was loaded. Checking here avoids starting the long computation for nothing.
  for (const Region &r : regions())
    if (Coast::of(r.id).distanceKm((r.north + r.south) / 2, (r.east + r.west) / 2) >= 1000)
      return fail(QStringLiteral("the coastline data of region %1 is missing").arg(r.id));

  // Sea states: seven days, the cloud-free composites between them, and the animation's times.
  std::vector<RegionData> data(regions().size());
  Jobs jobs;
  for (std::size_t i = 0; i < data.size(); ++i) {
    // Jobs keep references to this element, so the data vector must not be resized while they can
    // run.
    RegionData &rd = data[i];
    rd.region = &regions()[i];
    rd.size = sizesFor(*rd.region, options);
    rd.daily.resize(Days);
    rd.composite.resize(Days);
    rd.frames.resize(std::size_t(Days * framesPerDay));
    // Fields are coarser than the pictures drawn from them: a width of 900 gives 300 columns, and
    // frames use half their pixel size. The lower bounds keep small pictures from getting too few
    // grid points.
    const int gc = std::max(48, rd.size.width / 3), gr = std::max(32, rd.size.height / 3);
    const int fc = std::max(32, rd.size.frameWidth / 2), fr = std::max(24, rd.size.frameHeight / 2);
    for (int k = 0; k < Days; ++k) {
      // The indices are captured by value because the loop changes them. The region data and
      // options are captured by reference and live until run has returned.
      jobs.add([&rd, k, gc, gr, date, &options] {
        rd.daily[std::size_t(k)] = std::make_unique<SeaField>(dailySea(*rd.region, date, k, options.imageWidth));
        rd.composite[std::size_t(k)] = std::make_unique<SeaField>(*rd.region, date, -k - 0.5, gc, gr);
        return QString();
      });
      for (int f = 0; f < framesPerDay; ++f)
        jobs.add([&rd, k, f, fc, fr, date, framesPerDay] {
          // Offset 0 stands for noon. With 4 frames a day, the date itself gets -0.5, -0.25, 0 and
          // 0.25, for 00:00, 06:00, 12:00 and 18:00.
          const double day = -k + (double(f) / framesPerDay - 0.5);
          // Turns the backward day index into oldest first: with 4 frames a day, k = 6 and f = 0
          // give slot 0, and k = 0 and f = 3 give slot 27.
          rd.frames[std::size_t((Days - 1 - k) * framesPerDay + f)] =
              std::make_unique<SeaField>(*rd.region, date, day, fc, fr);
          return QString();
        });
    }
  }
  // All fields have to be complete before makeHotBites and the picture jobs read them.
  if (const QString e = jobs.run(threads); !e.isEmpty())
    return fail(e);
  for (RegionData &rd : data)
    makeHotBites(rd, date);

  // Pictures.
  for (RegionData &rd : data) {
    const Region &r = *rd.region;
    const auto box = render::boxOf(r);
    // Computed once for each picture size and shared by the jobs. The shared pointer keeps the
    // mask alive after this loop pass has ended.
    auto land = std::make_shared<std::vector<std::uint8_t>>(render::landMask(r, box, rd.size.width, rd.size.height));
    auto frameLand =
        std::make_shared<std::vector<std::uint8_t>>(render::landMask(r, box, rd.size.frameWidth, rd.size.frameHeight));
    jobs.add([&rd, land, box, pub] {
      const QString f = pub + imageDir(*rd.region) + QStringLiteral("/basemap.png");
      QDir().mkpath(QFileInfo(f).absolutePath());
      return render::writePng(render::baseMap(*rd.region, box, *land, rd.size.width, rd.size.height), f)
                 ? QString()
                 : QStringLiteral("cannot write %1").arg(f);
    });
    for (int fam = 0; fam < 4; ++fam)
      for (int k = 0; k < Days; ++k) {
        jobs.add([&rd, land, box, fam, k, date, pub] {
          // The same helper names the file in mapDocument, so the path written there leads to this
          // picture.
          const QString f = pub + datedImage(*rd.region, fam, date.addDays(-k));
          QDir().mkpath(QFileInfo(f).absolutePath());
          const QImage img = renderFamily(fam, fieldFor(rd, fam, k), box, *land, rd.size.width, rd.size.height);
          return render::writePng(img, f) ? QString() : QStringLiteral("cannot write %1").arg(f);
        });
        for (int fr = 0; fr < framesPerDay; ++fr)
          jobs.add([&rd, frameLand, box, fam, k, fr, date, pub, framesPerDay] {
            const QString f = pub + frameImage(*rd.region, fam, date.addDays(-k), fr * 24 / framesPerDay);
            QDir().mkpath(QFileInfo(f).absolutePath());
            // The slot formula used when the frames were computed. All four families draw from the
            // same frame fields.
            const SeaField &field = *rd.frames[std::size_t((Days - 1 - k) * framesPerDay + fr)];
            const QImage img = renderFamily(fam, field, box, *frameLand, rd.size.frameWidth, rd.size.frameHeight);
            return render::writePng(img, f) ? QString() : QStringLiteral("cannot write %1").arg(f);
          });
      }
    // The reports' pictures: the day's strongest break, close up.
    jobs.add([&rd, date, pub] {
      const Region &r = *rd.region;
      const double dl = 0.22, dn = 0.34;
      // The crop is cut at the region's edges, so the break is not always in the middle. With the
      // break at -117.9 and the western edge at -118.0, the crop runs to -117.56 and rx is 0.1 /
      // 0.44 = 0.23.
      render::Box crop{std::min(r.north, rd.hotSpot[0] + dl), std::max(r.south, rd.hotSpot[0] - dl),
                       std::max(r.west, rd.hotSpot[1] - dn), std::min(r.east, rd.hotSpot[1] + dn)};
      const double rx = (rd.hotSpot[1] - crop.west) / (crop.east - crop.west);
      const double ry = (crop.north - rd.hotSpot[0]) / (crop.north - crop.south);
      const int w = 420, h = 260;
      const auto cropLand = render::landMask(r, crop, w, h);
      const QString dir = pub + imageDir(r) + QStringLiteral("/reports/");
      QDir().mkpath(dir);
      const SeaField &today = *rd.daily[0];
      // The colours span the range of the whole day's field, not that of the crop, so they compare
      // with the full map.
      bool ok = render::writePng(
          markedCrop(render::temperature(today, crop, cropLand, w, h, today.minF(), today.maxF(), false), rx, ry),
          dir + QStringLiteral("offshore_sst.png"));
      ok = ok && render::writePng(markedCrop(render::chlorophyll(today, crop, cropLand, w, h), rx, ry),
                                  dir + QStringLiteral("offshore_chl.png"));
      ok = ok && render::writePng(tidePicture(r, date), dir + QStringLiteral("tides.png"));
      const SeaField &cf = *rd.composite[0];
      const auto wide = render::boxOf(r);
      // The height keeps the region's proportions: 3 degrees by 4 gives 315 rows. The mask and the
      // picture below must use the same expression.
      const auto wideLand = render::landMask(r, wide, w, int(w * (r.north - r.south) / (r.east - r.west)));
      ok = ok &&
           render::writePng(render::temperature(cf, wide, wideLand, w, int(w * (r.north - r.south) / (r.east - r.west)),
                                                cf.minF(), cf.maxF(), false),
                            dir + QStringLiteral("outlook_cfsst.png"));
      return ok ? QString() : QStringLiteral("cannot write the report pictures of region %1").arg(r.id);
    });
  }
  // The documents name these pictures, so they are written only after every picture has succeeded.
  if (const QString e = jobs.run(threads); !e.isEmpty())
    return fail(e);

  // Documents.
  bool ok = writeFile(out + QStringLiteral("/regions.xml"), regionList()) &&
            writeFile(out + QStringLiteral("/config.xml"), configDocument(date)) &&
            writeFile(out + QStringLiteral("/regyn.xml"), registrationFlag()) &&
            writeFile(pub + QStringLiteral("swfData/xml/help.xml"), helpDocument()) &&
            writeFile(pub + QStringLiteral("swfData/styles.css"), styleSheet());
  for (const RegionData &rd : data) {
    const Region &r = *rd.region;
    const QString dir = out + QStringLiteral("/regions/%1/").arg(r.id);
    const QString rep = imageDir(r) + QStringLiteral("/reports/");
    // A region that names its tide station gets that station's tides; the others keep invented ones.
    QString tideError;
    const tides::RegionTides real = tides::writeRegionTides(dir, date, &tideError);
    if (real == tides::RegionTides::Failed)
      return fail(QStringLiteral("region %1: %2").arg(r.id).arg(tideError));
    // After Written, the tide file is left alone and tideDocument is not called. Once a write
    // fails, ok stays false and the writes after it are skipped.
    ok = ok && writeFile(dir + QStringLiteral("mapdata.xml"), mapDocument(rd, date)) &&
         (real == tides::RegionTides::Written ||
          writeFile(dir + QStringLiteral("tidedata.xml"), tideDocument(r, date))) &&
         writeFile(dir + QStringLiteral("reports.xml"),
                   reportsDocument(rd, date,
                                   {rep + QStringLiteral("offshore_sst.png"), rep + QStringLiteral("offshore_chl.png"),
                                    rep + QStringLiteral("tides.png"), rep + QStringLiteral("outlook_cfsst.png")}));
    // Adding 2 maps families 0 to 3 to layer positions 2 to 5, so the file name equals the layer
    // id in mapdata.xml.
    for (int fam = 0; fam < 4; ++fam)
      ok = ok && writeFile(out + QStringLiteral("/animation/%1.xml").arg(layerId(r, fam + 2)),
                           animationIndex(r, fam, date, framesPerDay));
    // Covers the buoys that mapDocument leaves out as well.
    for (const Buoy &b : r.buoys)
      ok = ok && writeFile(pub + QStringLiteral("pages/R%1/buoy_%2.html").arg(r.id).arg(b.id), buoyPage(rd, b, date));
  }
  if (!ok)
    return fail(QStringLiteral("cannot write the documents into %1").arg(out));
  std::string why;
  // Comes last, so a run that failed earlier adds no account.
  if (!service::addUser(outPath, DemoUser, DemoPassword, &why))
    return fail(QString::fromStdString(why));
  return true;
}

} // namespace fishchart::demo

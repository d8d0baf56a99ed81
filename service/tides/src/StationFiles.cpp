#include <fishchart/tides/StationFiles.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>

#include <tcd.h>

namespace fishchart::tides {

namespace {

constexpr double FEET_PER_METRE = 1 / 0.3048;

std::mutex &databaseLock() {
  static std::mutex m;
  return m;
}

bool fail(QString *error, const QString &why) {
  if (error)
    *error = why;
  return false;
}

// Opens `file` unless it is open already; libtcd keeps one database at a time.
bool openDatabase(const QString &file, QString *error) {
  static QString openFile;
  if (openFile == file)
    return true;
  // A file that is not a harmonics database is refused before libtcd reads it.
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    return fail(error, QStringLiteral("StationFiles::open::cannot read %1").arg(file));
  const QByteArray head = f.read(64);
  if (!head.startsWith("[VERSION]"))
    return fail(error, QStringLiteral("StationFiles::open::%1 is not a harmonics database").arg(file));
  QByteArray name = QFile::encodeName(file);
  if (!open_tide_db(name.data())) {
    openFile.clear();
    return fail(error, QStringLiteral("StationFiles::open::%1 is not a readable harmonics database").arg(file));
  }
  openFile = file;
  return true;
}

double feetPer(const QString &units) {
  const QString u = units.trimmed().toLower();
  if (u == u"feet" || u == u"ft" || u == u"foot")
    return 1;
  if (u == u"meters" || u == u"metres" || u == u"meter" || u == u"metre" || u == u"m")
    return FEET_PER_METRE;
  return 0;
}

std::optional<QJsonObject> readJson(const QString &path, QString *error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    fail(error, QStringLiteral("StationFiles::readJson::cannot read %1").arg(path));
    return std::nullopt;
  }
  QJsonParseError parse{};
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parse);
  if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
    fail(error, QStringLiteral("StationFiles::readJson::%1 is not a JSON object (%2 at byte %3)")
                    .arg(path, parse.errorString())
                    .arg(parse.offset));
    return std::nullopt;
  }
  return doc.object();
}

} // namespace

QString StationFiles::defaultDatabase() {
  const QDir dir(QStringLiteral("/usr/share/xtide"));
  const QStringList files = dir.entryList({QStringLiteral("harmonics-*.tcd")}, QDir::Files, QDir::Name);
  return files.isEmpty() ? QString() : dir.filePath(files.last());
}

std::optional<Station> StationFiles::fromDatabase(const QString &file, const QString &id, QString *error) {
  std::lock_guard lock(databaseLock());
  if (!openDatabase(file, error))
    return std::nullopt;
  const DB_HEADER_PUBLIC header = get_tide_db_header();
  TIDE_STATION_HEADER partial;
  for (NV_INT32 n = 0; n < NV_INT32(header.number_of_records); ++n) {
    if (!get_partial_tide_record(n, &partial) || partial.record_type != REFERENCE_STATION)
      continue;
    TIDE_RECORD record;
    if (read_tide_record(n, &record) < 0 || QString::fromLatin1(record.station_id) != id)
      continue;
    const QString datum = QString::fromLatin1(get_datum(record.datum));
    if (datum != u"Mean Lower Low Water") {
      fail(error, QStringLiteral("StationFiles::fromDatabase::station %1 is referred to %2, not MLLW").arg(id, datum));
      return std::nullopt;
    }
    const double scale = feetPer(QString::fromLatin1(get_level_units(record.level_units)));
    if (scale == 0) {
      fail(error, QStringLiteral("StationFiles::fromDatabase::station %1 has levels in %2")
                      .arg(id, QString::fromLatin1(get_level_units(record.level_units))));
      return std::nullopt;
    }
    Station s;
    s.id = id;
    s.name = QString::fromUtf8(partial.name);
    QByteArray zone = get_tzfile(partial.tzfile);
    if (zone.startsWith(':'))
      zone.remove(0, 1);
    s.zone = QTimeZone(zone);
    if (!s.zone.isValid()) {
      fail(error, QStringLiteral("StationFiles::fromDatabase::station %1 has an unknown time zone %2")
                      .arg(id, QString::fromLatin1(zone)));
      return std::nullopt;
    }
    s.meanFt = record.datum_offset * scale;
    // Every station of the free database holds Greenwich epochs; one held against
    // a zone meridian would need converting, which nothing here does yet.
    if (record.zone_offset != 0) {
      fail(error,
           QStringLiteral("StationFiles::fromDatabase::station %1 holds epochs against a zone meridian").arg(id));
      return std::nullopt;
    }
    for (NV_U_INT32 c = 0; c < header.constituents; ++c) {
      if (record.amplitude[c] <= 0)
        continue;
      s.terms.push_back(
          {QString::fromLatin1(get_constituent(NV_INT32(c))), record.amplitude[c] * scale, record.epoch[c]});
    }
    return s;
  }
  fail(error, QStringLiteral("StationFiles::fromDatabase::no reference station %1 in %2").arg(id, file));
  return std::nullopt;
}

std::optional<Station> StationFiles::fromStationFiles(const QString &harconFile, const QString &id,
                                                      const QTimeZone &zone, QString *error) {
  const std::optional<QJsonObject> harcon = readJson(harconFile, error);
  if (!harcon)
    return std::nullopt;
  const QString datumsFile = QFileInfo(harconFile).dir().filePath(QStringLiteral("datums.json"));
  const std::optional<QJsonObject> datums = readJson(datumsFile, error);
  if (!datums)
    return std::nullopt;
  const double harconScale = feetPer(harcon->value(u"units").toString());
  const double datumScale = feetPer(datums->value(u"units").toString());
  if (harconScale == 0 || datumScale == 0) {
    fail(error, QStringLiteral("StationFiles::fromStationFiles::units must be feet or meters"));
    return std::nullopt;
  }
  const QJsonValue list = harcon->value(u"HarmonicConstituents");
  if (!list.isArray() || list.toArray().isEmpty()) {
    fail(error, QStringLiteral("StationFiles::fromStationFiles::%1 holds no HarmonicConstituents").arg(harconFile));
    return std::nullopt;
  }
  if (!zone.isValid()) {
    fail(error, QStringLiteral("StationFiles::fromStationFiles::station %1 needs a time zone").arg(id));
    return std::nullopt;
  }
  Station s;
  s.id = id;
  s.name = harcon->value(u"name").toString(id);
  s.zone = zone;
  for (const QJsonValue &v : list.toArray()) {
    const QJsonObject o = v.toObject();
    const QString name = o.value(u"name").toString();
    const QJsonValue amplitude = o.value(u"amplitude"), phase = o.value(u"phase_GMT");
    if (name.isEmpty() || !amplitude.isDouble() || !phase.isDouble()) {
      fail(error, QStringLiteral("StationFiles::fromStationFiles::constituent %1 lacks a name, amplitude or phase_GMT")
                      .arg(o.value(u"number").toInt()));
      return std::nullopt;
    }
    if (amplitude.toDouble() > 0)
      s.terms.push_back({name, amplitude.toDouble() * harconScale, phase.toDouble()});
  }
  std::optional<double> msl, mllw;
  for (const QJsonValue &v : datums->value(u"datums").toArray()) {
    const QJsonObject o = v.toObject();
    const QJsonValue value = o.value(u"value");
    if (!value.isDouble())
      continue;
    if (o.value(u"name").toString() == u"MSL")
      msl = value.toDouble() * datumScale;
    else if (o.value(u"name").toString() == u"MLLW")
      mllw = value.toDouble() * datumScale;
  }
  if (!msl || !mllw) {
    fail(error, QStringLiteral("StationFiles::fromStationFiles::%1 lacks MSL or MLLW").arg(datumsFile));
    return std::nullopt;
  }
  s.meanFt = *msl - *mllw;
  return s;
}

bool StationFiles::databaseYearTerms(const QString &file, const QString &constituent, int year, double *v0u, double *f,
                                     double *speed, QString *error) {
  std::lock_guard lock(databaseLock());
  if (!openDatabase(file, error))
    return false;
  const DB_HEADER_PUBLIC header = get_tide_db_header();
  if (year < header.start_year || year >= header.start_year + NV_INT32(header.number_of_years))
    return fail(error, QStringLiteral("StationFiles::databaseYearTerms::no tables for %1").arg(year));
  QByteArray name = constituent.toLatin1();
  const NV_INT32 index = find_constituent(name.data());
  if (index < 0)
    return fail(error, QStringLiteral("StationFiles::databaseYearTerms::no constituent %1").arg(constituent));
  *v0u = get_equilibrium(index, year - header.start_year);
  *f = get_node_factor(index, year - header.start_year);
  *speed = get_speed(index);
  return true;
}

} // namespace fishchart::tides

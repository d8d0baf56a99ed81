#include <fishchart/tides/RegionTides.h>

#include <fishchart/tides/Predictor.h>
#include <fishchart/tides/StationFiles.h>
#include <fishchart/tides/TideDocument.h>

#include <QDir>
#include <QFile>
#include <QMap>

namespace fishchart::tides {

namespace {

RegionTides failed(QString *error, const QString &why) {
  if (error)
    *error = why;
  return RegionTides::Failed;
}

} // namespace

RegionTides writeRegionTides(const QString &regionDir, QDate date, QString *error) {
  const QDir dir(regionDir);
  QFile file(dir.filePath(QString::fromLatin1(REGION_STATION_FILE)));
  if (!file.exists())
    return RegionTides::NotNamed;
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return failed(error, QStringLiteral("RegionTides::write::cannot read %1").arg(file.fileName()));
  QMap<QString, QString> fields;
  for (const QByteArray &raw : file.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith(u'#'))
      continue;
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0)
      return failed(error, QStringLiteral("RegionTides::write::%1: not key=value: %2").arg(file.fileName(), line));
    fields.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
  }
  const QString id = fields.value(QStringLiteral("station"));
  if (id.isEmpty())
    return failed(error, QStringLiteral("RegionTides::write::%1 names no station").arg(file.fileName()));
  QString harmonics = fields.value(QStringLiteral("harmonics"));
  if (!harmonics.isEmpty() && QDir::isRelativePath(harmonics))
    harmonics = dir.filePath(harmonics);
  const QString database = StationFiles::defaultDatabase();
  QString why;
  std::optional<Station> station;
  if (harmonics.endsWith(u".json", Qt::CaseInsensitive)) {
    // Station files carry neither a zone nor a name; the database may know both.
    const std::optional<Station> known =
        database.isEmpty() ? std::nullopt : StationFiles::fromDatabase(database, id, nullptr);
    QTimeZone zone(fields.value(QStringLiteral("zone")).toLatin1());
    if (!fields.contains(QStringLiteral("zone")) && known)
      zone = known->zone;
    station = StationFiles::fromStationFiles(harmonics, id, zone, &why);
    if (station && known)
      station->name = known->name;
  } else {
    station = StationFiles::fromDatabase(harmonics.isEmpty() ? database : harmonics, id, &why);
  }
  std::optional<Predictor> predictor;
  if (station)
    predictor = Predictor::make(*station, &why);
  if (!predictor)
    return failed(error, why);
  if (!writeTideDocument(*predictor, date, dir.filePath(QStringLiteral("tidedata.xml")), error))
    return RegionTides::Failed;
  return RegionTides::Written;
}

} // namespace fishchart::tides

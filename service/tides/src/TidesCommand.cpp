#include <fishchart/tides/TidesCommand.h>

#include <fishchart/tides/Predictor.h>
#include <fishchart/tides/StationFiles.h>

#include <QDate>
#include <QTimeZone>

#include <cmath>

namespace fishchart::tides {

namespace {

const char *const USAGE =
    "usage: fishchart-ingest tides --station ID [--harmonics FILE] [--zone IANA] --date YYYY-MM-DD --days N\n";

int usage(QTextStream &err, const QString &why) {
  err << "fishchart-ingest tides: " << why << '\n' << USAGE;
  err.flush();
  return 2;
}

} // namespace

int runTidesCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
  QString id, harmonics, zoneName, dateText, daysText;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    QString *target = a == u"--station"     ? &id
                      : a == u"--harmonics" ? &harmonics
                      : a == u"--zone"      ? &zoneName
                      : a == u"--date"      ? &dateText
                      : a == u"--days"      ? &daysText
                                            : nullptr;
    if (!target || i + 1 >= args.size())
      return usage(err, QStringLiteral("unexpected %1").arg(a));
    *target = args[++i];
  }
  const QDate date = QDate::fromString(dateText, Qt::ISODate);
  bool daysOk = false;
  const int days = daysText.toInt(&daysOk);
  if (id.isEmpty())
    return usage(err, QStringLiteral("--station is needed"));
  if (!date.isValid())
    return usage(err, QStringLiteral("--date wants YYYY-MM-DD"));
  if (!daysOk || days < 1 || days > 366)
    return usage(err, QStringLiteral("--days wants 1 to 366"));

  QString error;
  std::optional<Station> station;
  const QString database = StationFiles::defaultDatabase();
  if (harmonics.endsWith(u".json", Qt::CaseInsensitive)) {
    QTimeZone zone(zoneName.toLatin1());
    if (zoneName.isEmpty() && !database.isEmpty())
      if (const std::optional<Station> known = StationFiles::fromDatabase(database, id, nullptr))
        zone = known->zone;
    if (!zoneName.isEmpty() && !zone.isValid())
      return usage(err, QStringLiteral("unknown time zone %1").arg(zoneName));
    station = StationFiles::fromStationFiles(harmonics, id, zone, &error);
  } else {
    const QString file = harmonics.isEmpty() ? database : harmonics;
    if (file.isEmpty())
      error = QStringLiteral("no harmonics database installed; give --harmonics");
    else
      station = StationFiles::fromDatabase(file, id, &error);
    if (station && !zoneName.isEmpty()) {
      station->zone = QTimeZone(zoneName.toLatin1());
      if (!station->zone.isValid())
        return usage(err, QStringLiteral("unknown time zone %1").arg(zoneName));
    }
  }
  std::optional<Predictor> predictor;
  if (station)
    predictor = Predictor::make(*station, &error);
  if (!predictor) {
    err << "fishchart-ingest tides: " << error << '\n';
    err.flush();
    return 1;
  }

  const QDateTime from(date, QTime(0, 0), station->zone), to(date.addDays(days), QTime(0, 0), station->zone);
  // A turn belongs to the day of the minute it is printed at: half a minute
  // before midnight is 00:00 of the next day.
  for (const Predictor::Event &e : predictor->events(from.addSecs(-30), to.addSecs(-30))) {
    // To the nearest minute, as official tables give them.
    const QDateTime local = e.utc.addSecs(30).toTimeZone(station->zone);
    const double cents = std::round(e.heightFt * 100);
    out << local.toString(QStringLiteral("yyyy-MM-dd HH:mm")) << ' ' << (cents < 0 ? u'-' : u'+')
        << QString::number(std::abs(cents) / 100, 'f', 2) << ' ' << (e.high ? 'H' : 'L') << '\n';
  }
  out.flush();
  return 0;
}

} // namespace fishchart::tides

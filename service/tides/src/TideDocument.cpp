#include <fishchart/tides/TideDocument.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTimeZone>
#include <QXmlStreamWriter>

#include <algorithm>
#include <map>
#include <vector>

namespace fishchart::tides {

namespace {

QString clock(int minutes) {
  return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

} // namespace

QByteArray tideDocument(const Predictor &predictor, QDate date) {
  const Station &station = predictor.station();
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(1);
  w.writeStartDocument();
  w.writeStartElement(QStringLiteral("tides"));
  w.writeAttribute(QStringLiteral("station"), station.name);
  w.writeAttribute(QStringLiteral("datum"), QStringLiteral("MLLW"));
  w.writeAttribute(QStringLiteral("units"), QStringLiteral("feet"));
  for (int day = 0; day < 3; ++day) {
    const QDate d = date.addDays(day);
    // Minute of the local day -> height; the events overwrite the grid where they fall on it.
    std::map<int, double> readings;
    std::vector<int> minutes;
    for (int m = 0; m < 24 * 60; m += 30)
      minutes.push_back(m);
    for (int m : minutes) {
      const QDateTime local(d, QTime(m / 60, m % 60), station.zone);
      const QDateTime back = local.toUTC().toTimeZone(station.zone);
      if (!local.isValid() || back.time() != QTime(m / 60, m % 60) || back.date() != d)
        continue; // skipped by the change to daylight saving
      readings.emplace(m, predictor.heightFt(local.toUTC()));
    }
    const QDateTime from(d, QTime(0, 0), station.zone), to(d.addDays(1), QTime(0, 0), station.zone);
    std::vector<int> turns;
    for (const Predictor::Event &e : predictor.events(from.addSecs(-30), to.addSecs(-30))) {
      const QDateTime local = e.utc.addSecs(30).toTimeZone(station.zone);
      if (local.date() != d)
        continue;
      turns.push_back(local.time().hour() * 60 + local.time().minute());
      readings[turns.back()] = e.heightFt;
    }
    // The graph sees a turn only where the height changes: a half-hour reading
    // beside a turn that shows the turn's own height would make a run of equal
    // heights labelled at its middle, not at the turn, and is left out.
    const auto isTurn = [&](int minute) { return std::find(turns.begin(), turns.end(), minute) != turns.end(); };
    for (int turn : turns) {
      const QString shown = QString::number(readings[turn], 'f', 2);
      std::vector<int> same;
      for (int step : {-1, 1}) {
        auto it = readings.find(turn);
        while (true) {
          if (step < 0 ? it == readings.begin() : std::next(it) == readings.end())
            break;
          it = step < 0 ? std::prev(it) : std::next(it);
          if (isTurn(it->first) || QString::number(it->second, 'f', 2) != shown)
            break;
          same.push_back(it->first);
        }
      }
      for (int minute : same)
        readings.erase(minute);
    }
    w.writeStartElement(QStringLiteral("date%1").arg(day + 1));
    w.writeAttribute(QStringLiteral("label"), QLocale::c().toString(d, QStringLiteral("ddd, MMM d")));
    for (const auto &[minute, height] : readings) {
      w.writeStartElement(QStringLiteral("time"));
      w.writeAttribute(QStringLiteral("value"), QString::number(height, 'f', 2));
      w.writeCharacters(clock(minute));
      w.writeEndElement();
    }
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndDocument();
  return out;
}

bool writeTideDocument(const Predictor &predictor, QDate date, const QString &path, QString *error) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile f(path);
  const QByteArray data = tideDocument(predictor, date);
  if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
    if (error)
      *error = QStringLiteral("TideDocument::write::cannot write %1: %2").arg(path, f.errorString());
    return false;
  }
  return true;
}

} // namespace fishchart::tides

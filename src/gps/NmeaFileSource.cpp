#include "NmeaFileSource.h"

#include <QFile>

namespace {

constexpr qint64 DAY_MS = 24 * 3600 * 1000;

// The time of day of a sentence that carries one, in milliseconds; -1 if it
// has none. Only sentences whose checksum holds count, so a damaged line
// cannot stall the replay.
qint64 sentenceTime(const QByteArray &raw) {
  const QByteArray s = raw.trimmed();
  const qsizetype star = s.lastIndexOf('*');
  if (s.size() < 7 || s[0] != '$' || star < 0 || star + 3 != s.size())
    return -1;
  int sum = 0;
  for (qsizetype i = 1; i < star; ++i)
    sum ^= quint8(s[i]);
  bool ok = false;
  if (s.mid(star + 1, 2).toInt(&ok, 16) != sum || !ok)
    return -1;
  const QList<QByteArray> f = s.mid(1, star - 1).split(',');
  const QByteArray type = f[0].right(3);
  const int index = type == "GLL" ? 5 : (type == "RMC" || type == "GGA" || type == "ZDA") ? 1 : -1;
  if (index < 0 || f.size() <= index || f[index].size() < 6)
    return -1;
  const QByteArray t = f[index];
  int h = t.left(2).toInt(&ok);
  if (!ok)
    return -1;
  int m = t.mid(2, 2).toInt(&ok);
  if (!ok)
    return -1;
  double sec = t.mid(4).toDouble(&ok);
  if (!ok || h > 23 || m > 59 || sec < 0 || sec >= 61)
    return -1;
  return (h * 60 + m) * 60000 + qint64(sec * 1000 + 0.5);
}

} // namespace

NmeaFileSource::NmeaFileSource(const QString &path, QObject *parent) :
    PositionSource(QStringLiteral("NmeaFileSource"), parent), m_path(path) {
  m_timer.setSingleShot(true);
  connect(&m_timer, &platform::Timer::timeout, this, &NmeaFileSource::replay);
}

void NmeaFileSource::open() {
  QFile file(m_path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > MAX_FILE) {
    fail(AccessError, QStringLiteral("open::\"%1\" cannot be read").arg(m_path));
    return;
  }
  m_lines = file.readAll().split('\n');
  m_loaded = true;
  note(QStringLiteral("open::%1 lines from %2").arg(m_lines.size()).arg(m_path));
  m_timer.start(0);
}

void NmeaFileSource::replay() {
  while (m_next < m_lines.size()) {
    const QByteArray &line = m_lines.at(m_next);
    const qint64 t = sentenceTime(line);
    if (t >= 0 && m_groupTime >= 0 && t != m_groupTime) {
      qint64 gap = t - m_groupTime;
      if (gap < -DAY_MS / 2) // past midnight
        gap += DAY_MS;
      if (gap > 0) {
        m_groupTime = t;
        m_timer.start(int(gap));
        return;
      }
      // An earlier time (a receiver's sentences out of order) goes out with this fix.
    }
    if (t >= 0 && m_groupTime < 0)
      m_groupTime = t;
    ++m_next;
    readSentence(line);
  }
  note(QStringLiteral("replay::end of %1").arg(m_path));
}

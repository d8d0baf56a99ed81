#include "PositionSource.h"

#include "shell/DebugWindow.h"

#include <QNmeaPositionInfoSource>

namespace {

// Qt's NMEA parser, without the source around it: the sources here own their
// transport and their timing, which must run on the one clock.
class NmeaParser : public QNmeaPositionInfoSource {
public:
  NmeaParser() : QNmeaPositionInfoSource(RealTimeMode) {}
  bool parse(const QByteArray &sentence, QGeoPositionInfo *info, bool *hasFix) {
    return parsePosInfoFromNmeaData(sentence.constData(), int(sentence.size()), info, hasFix);
  }
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// An NMEA angle field (ddmm.mmmm or dddmm.mmmm) with its hemisphere.
bool angleInRange(const QByteArray &value, const QByteArray &hemisphere, int maxDegrees, const char *letters) {
  if (value.isEmpty() || hemisphere.size() != 1 || (hemisphere[0] != letters[0] && hemisphere[0] != letters[1]))
    return false;
  bool ok = false;
  double v = value.toDouble(&ok);
  if (!ok || v < 0)
    return false;
  int degrees = int(v / 100);
  double minutes = v - degrees * 100;
  return minutes < 60 && (degrees < maxDegrees || (degrees == maxDegrees && minutes == 0));
}

// A printable copy of outside text for a diagnostic line.
QString printable(const QByteArray &bytes) {
  QString s = QString::fromLatin1(bytes.left(100));
  for (QChar &c : s)
    if (!c.isPrint())
      c = u'?';
  return s;
}

} // namespace

PositionSource::PositionSource(const QString &name, QObject *parent) :
    QGeoPositionInfoSource(parent), m_name(name), m_parser(std::make_unique<NmeaParser>()) {
  m_retry.setSingleShot(true);
  connect(&m_retry, &platform::Timer::timeout, this, [this] { reconnect(); });
}

PositionSource::~PositionSource() = default;

QGeoPositionInfo PositionSource::lastKnownPosition(bool) const { return m_last; }

void PositionSource::startUpdates() {
  m_active = true;
  m_error = NoError;
  if (!m_opened) {
    m_opened = true;
    open();
  }
}

void PositionSource::stopUpdates() { m_active = false; }

void PositionSource::requestUpdate(int) {
  if (m_last.isValid())
    emit positionUpdated(m_last);
  else
    fail(UpdateTimeoutError, QStringLiteral("no position yet"));
}

void PositionSource::deliver(const QGeoPositionInfo &fix) {
  QGeoPositionInfo info = fix;
  // Sentences with a time and no date (GGA, GLL) take the date of the last
  // fix, or the next day's when the time has passed midnight.
  const QDateTime t = info.timestamp();
  if (!t.date().isValid() && t.time().isValid()) {
    QDate date =
        m_last.timestamp().date().isValid() ? m_last.timestamp().date() : QDateTime::currentDateTimeUtc().date();
    if (m_last.isValid() && t.time().msecsTo(m_last.timestamp().time()) > 12 * 3600 * 1000)
      date = date.addDays(1);
    info.setTimestamp(QDateTime(date, t.time(), Qt::UTC));
  } else if (!t.isValid()) {
    info.setTimestamp(QDateTime::currentDateTimeUtc());
  }
  if (m_last.isValid()) {
    // A receiver sends several position sentences per fix; one is enough.
    // One a little older than the last (sentences out of order) would move the
    // boat back; a jump further back is a receiver or a log starting again.
    const qint64 age = info.timestamp().msecsTo(m_last.timestamp());
    if (age > 0 && age <= OUT_OF_ORDER_MS)
      return;
    if (info.timestamp() == m_last.timestamp() && info.coordinate().latitude() == m_last.coordinate().latitude() &&
        info.coordinate().longitude() == m_last.coordinate().longitude())
      return;
  }
  m_last = info;
  if (m_active)
    emit positionUpdated(info);
}

void PositionSource::drop(const QString &reason, const QByteArray &what) {
  ++m_dropped;
  // Every drop is counted; the console gets the first ones and then every hundredth.
  if (m_dropped <= 10 || m_dropped % 100 == 0)
    note(QStringLiteral("dropped::%1::%2 dropped::%3").arg(reason).arg(m_dropped).arg(printable(what)));
}

void PositionSource::fail(Error error, const QString &detail) {
  m_error = error;
  note(detail);
  emit errorOccurred(error);
}

void PositionSource::note(const QString &detail) { DebugWindow::write(m_name + QStringLiteral("::") + detail); }

void PositionSource::linkUp() {
  m_nextRetry = FIRST_RETRY_MS;
  m_retry.stop();
}

void PositionSource::linkLost(const QString &why) {
  if (m_retry.isActive())
    return;
  m_partial.clear();
  m_skipLine = false;
  note(QStringLiteral("link::%1::retry in %2 ms").arg(why).arg(m_nextRetry));
  m_retry.setInterval(m_nextRetry);
  m_retry.start();
  m_nextRetry = std::min(m_nextRetry * 2, LAST_RETRY_MS);
}

void PositionSource::readStream(const QByteArray &bytes, int maxLine,
                                const std::function<void(const QByteArray &)> &line) {
  qsizetype start = 0;
  while (start < bytes.size()) {
    qsizetype end = bytes.indexOf('\n', start);
    QByteArray piece = bytes.mid(start, end < 0 ? -1 : end - start);
    start = end < 0 ? bytes.size() : end + 1;
    if (!m_skipLine)
      m_partial += piece;
    if (m_partial.size() > maxLine) {
      drop(QStringLiteral("too long"), m_partial);
      m_partial.clear();
      m_skipLine = true;
    }
    if (end < 0)
      break;
    if (!m_skipLine)
      line(m_partial);
    m_partial.clear();
    m_skipLine = false;
  }
}

void PositionSource::readSentence(const QByteArray &raw) {
  const QByteArray s = raw.trimmed();
  if (s.isEmpty())
    return;
  if (s[0] != '$' && s[0] != '!') {
    drop(QStringLiteral("not a sentence"), s);
    return;
  }
  const qsizetype star = s.lastIndexOf('*');
  if (star < 0 || star + 3 != s.size()) {
    drop(QStringLiteral("truncated"), s);
    return;
  }
  int sum = 0;
  for (qsizetype i = 1; i < star; ++i)
    sum ^= quint8(s[i]);
  const int hi = hexDigit(s[star + 1]), lo = hexDigit(s[star + 2]);
  if (hi < 0 || lo < 0 || hi * 16 + lo != sum) {
    drop(QStringLiteral("wrong checksum"), s);
    return;
  }
  if (s[0] == '!') // encapsulated (AIS): other boats, not ours
    return;
  const QList<QByteArray> f = s.mid(1, star - 1).split(',');
  if (f[0].size() < 5)
    return;
  const QByteArray type = f[0].right(3);
  // Where each position sentence keeps its fields: latitude index, the fix
  // status index and the number of fields it needs.
  int lat = 0, needed = 0;
  bool fix = true;
  if (type == "RMC") {
    lat = 3, needed = 10;
    fix = f.size() > 2 && f[2] == "A" && !(f.size() > 12 && f[12] == "N");
  } else if (type == "GGA") {
    lat = 2, needed = 7;
    fix = f.size() > 6 && !f[6].isEmpty() && f[6] != "0";
  } else if (type == "GLL") {
    lat = 1, needed = 6;
    fix = f.size() <= 6 || f[6] == "A";
  } else if (type == "VTG") {
    bool ok = false;
    double course = f.size() > 1 ? f[1].toDouble(&ok) : 0;
    if (ok && course >= 0 && course < 360)
      m_course = course;
    return;
  } else {
    return; // satellites, time, depth...: nothing for the boat's position
  }
  if (f.size() < needed) {
    drop(QStringLiteral("truncated"), s);
    return;
  }
  if (!fix) {
    drop(type == "RMC" ? QStringLiteral("void fix") : QStringLiteral("no fix"), s);
    return;
  }
  if (!angleInRange(f[lat], f[lat + 1], 90, "NS") || !angleInRange(f[lat + 2], f[lat + 3], 180, "EW")) {
    drop(QStringLiteral("out of range"), s);
    return;
  }
  QGeoPositionInfo info;
  bool hasFix = false;
  if (!static_cast<NmeaParser *>(m_parser.get())->parse(s + "\r\n", &info, &hasFix) || !hasFix ||
      !info.coordinate().isValid()) {
    drop(QStringLiteral("unreadable"), s);
    return;
  }
  if (!info.hasAttribute(QGeoPositionInfo::Direction) && m_course >= 0 && type != "RMC")
    info.setAttribute(QGeoPositionInfo::Direction, m_course);
  deliver(info);
}

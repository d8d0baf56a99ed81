#include "PositionSourceAddress.h"

#include <QFileInfo>
#include <QUrl>

namespace {

QString usageError(const QString &text) {
  return QStringLiteral("position source \"%1\" must be device, nmea-tcp://HOST:PORT, nmea-udp://:PORT, "
                        "gpsd://HOST[:PORT], signalk://HOST[:PORT] or nmea-file:PATH")
      .arg(text);
}

} // namespace

bool PositionSourceAddress::parse(const QString &text, PositionSourceAddress *address, QString *error) {
  PositionSourceAddress s;
  if (text == u"device") {
    *address = s;
    return true;
  }
  if (text.startsWith(u"nmea-file:")) {
    QString path = text.mid(int(qstrlen("nmea-file:")));
    QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable()) {
      *error = QStringLiteral("NMEA file \"%1\" cannot be read").arg(path);
      return false;
    }
    s.kind = NmeaFile;
    s.path = info.absoluteFilePath();
    *address = s;
    return true;
  }
  QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme();
  if (scheme == u"nmea-tcp")
    s.kind = NmeaTcp;
  else if (scheme == u"nmea-udp")
    s.kind = NmeaUdp;
  else if (scheme == u"gpsd")
    s.kind = Gpsd;
  else if (scheme == u"signalk")
    s.kind = SignalK;
  else {
    *error = usageError(text);
    return false;
  }
  const bool portRequired = s.kind == NmeaTcp || s.kind == NmeaUdp;
  const bool hostRequired = s.kind != NmeaUdp;
  if (!url.isValid() || !text.contains(u"://") || !url.path().isEmpty() || url.hasQuery() || url.hasFragment() ||
      !url.userInfo().isEmpty() || (hostRequired && url.host().isEmpty()) || (portRequired && url.port() <= 0) ||
      url.port() == 0) {
    *error = usageError(text);
    return false;
  }
  s.host = url.host();
  s.port = quint16(url.port() > 0 ? url.port() : (s.kind == Gpsd ? GPSD_PORT : SIGNALK_PORT));
  *address = s;
  return true;
}

#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTcpServer>

namespace gpstest {

// A sentence with its checksum and line end.
inline QByteArray nmea(const QByteArray &body) {
  int sum = 0;
  for (char c : body)
    sum ^= quint8(c);
  return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// An RMC fix at hh:mm:ss, with latitude and longitude as NMEA writes them.
inline QByteArray rmc(const QByteArray &time, const QByteArray &lat, const QByteArray &lon,
                      const QByteArray &course = "270.0", const QByteArray &status = "A") {
  return nmea("GPRMC," + time + "," + status + "," + lat + ",N," + lon + ",W,12.0," + course + ",231226,,,A");
}

inline bool writeFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A port on 127.0.0.1 that was free a moment ago.
inline quint16 freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

} // namespace gpstest

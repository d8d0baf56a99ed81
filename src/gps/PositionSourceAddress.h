#pragma once

#include <QString>

// Where the boat's position comes from, as the setting positionSource and
// the option --position-source write it:
//   device                  the device's own location service (the default)
//   nmea-tcp://HOST:PORT    an NMEA 0183 stream from a TCP server
//   nmea-udp://[HOST]:PORT  NMEA 0183 datagrams (broadcast) received on PORT
//   gpsd://HOST[:PORT]      a gpsd daemon (JSON watch, port 2947)
//   signalk://HOST[:PORT]   a Signal K server's WebSocket stream (port 3000)
//   nmea-file:PATH          an NMEA log replayed at the pace of its timestamps
struct PositionSourceAddress {
  enum Kind { Device, NmeaTcp, NmeaUdp, Gpsd, SignalK, NmeaFile };
  static constexpr quint16 GPSD_PORT = 2947;
  static constexpr quint16 SIGNALK_PORT = 3000;

  Kind kind = Device;
  QString host; // empty for nmea-udp: every local address
  quint16 port = 0;
  QString path; // nmea-file: absolute

  // On a malformed text returns false with one line in *error.
  static bool parse(const QString &text, PositionSourceAddress *address, QString *error);
};

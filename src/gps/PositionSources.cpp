#include "PositionSources.h"

#include "LinkSources.h"
#include "NmeaFileSource.h"
#include "PositionSourceAddress.h"

#include "shell/DebugWindow.h"

QGeoPositionInfoSource *createPositionSource(const QString &setting, QObject *parent) {
  PositionSourceAddress address;
  QString error;
  if (!PositionSourceAddress::parse(setting.isEmpty() ? QStringLiteral("device") : setting, &address, &error)) {
    DebugWindow::write(QStringLiteral("GPSLocation::source::") + error);
    return nullptr;
  }
  switch (address.kind) {
  case PositionSourceAddress::Device: return QGeoPositionInfoSource::createDefaultSource(parent);
  case PositionSourceAddress::NmeaTcp: return new NmeaTcpSource(address.host, address.port, parent);
  case PositionSourceAddress::NmeaUdp: return new NmeaUdpSource(address.host, address.port, parent);
  case PositionSourceAddress::Gpsd: return new GpsdSource(address.host, address.port, parent);
  case PositionSourceAddress::SignalK: return new SignalKSource(address.host, address.port, parent);
  case PositionSourceAddress::NmeaFile: return new NmeaFileSource(address.path, parent);
  }
  return nullptr;
}

#include "PositionSources.h"

#include "LinkSources.h"
#include "NmeaFileSource.h"
#include "PositionSourceSpec.h"

#include "shell/DebugWindow.h"

QGeoPositionInfoSource *createPositionSource(const QString &setting, QObject *parent) {
  PositionSourceSpec spec;
  QString error;
  if (!PositionSourceSpec::parse(setting.isEmpty() ? QStringLiteral("device") : setting, &spec, &error)) {
    DebugWindow::write(QStringLiteral("GPSLocation::source::") + error);
    return nullptr;
  }
  switch (spec.kind) {
  case PositionSourceSpec::Device: return QGeoPositionInfoSource::createDefaultSource(parent);
  case PositionSourceSpec::NmeaTcp: return new NmeaTcpSource(spec.host, spec.port, parent);
  case PositionSourceSpec::NmeaUdp: return new NmeaUdpSource(spec.host, spec.port, parent);
  case PositionSourceSpec::Gpsd: return new GpsdSource(spec.host, spec.port, parent);
  case PositionSourceSpec::SignalK: return new SignalKSource(spec.host, spec.port, parent);
  case PositionSourceSpec::NmeaFile: return new NmeaFileSource(spec.path, parent);
  }
  return nullptr;
}

#include "GPSLocation.h"

#include "PositionSources.h"

#include "chart/Coordinates.h"
#include "chart/MapArea.h"
#include "chart/PointerPosition.h"
#include "shell/DebugWindow.h"

#include "platform/AppSettings.h"

GPSLocation::GPSLocation(MapArea &map, PointerPosition &readout, SourceFactory factory) :
    QObject(&map), m_map(map), m_readout(readout), m_factory(std::move(factory)) {
  if (!m_factory)
    m_factory = [](QObject *owner) { return createPositionSource(platform::AppSettings::positionSource(), owner); };
  m_timer.setInterval(RELISTEN_MS);
  connect(&m_timer, &platform::Timer::timeout, this, &GPSLocation::onTimer_EH);
  m_staleTimer.setSingleShot(true);
  m_staleTimer.setInterval(STALE_MS);
  connect(&m_staleTimer, &platform::Timer::timeout, this, [this] { setStale(true); });
}

void GPSLocation::init() {
  m_watcher = m_factory(this);
  if (!m_watcher) {
    DebugWindow::write(QStringLiteral("GPSLocation::init::no location service"));
    return;
  }
  listen();
  m_timer.start();
}

void GPSLocation::listen() {
  m_watcher->setUpdateInterval(UPDATE_INTERVAL_MS);
  connect(m_watcher, &QGeoPositionInfoSource::errorOccurred, this, &GPSLocation::onStatus_EH);
  connect(m_watcher, &QGeoPositionInfoSource::positionUpdated, this, &GPSLocation::onPositionUpdated_EH);
  if (!m_started) {
    m_started = true;
    m_watcher->startUpdates();
  }
}

void GPSLocation::onTimer_EH() {
  if (!m_watcher) {
    m_watcher = m_factory(this);
    if (!m_watcher)
      return;
  } else {
    m_watcher->disconnect(this);
  }
  listen();
}

void GPSLocation::onStatus_EH(QGeoPositionInfoSource::Error error) {
  m_started = false;
  if (error == QGeoPositionInfoSource::AccessError) {
    // Access denied: noted; without updates no boat is shown.
    m_accessDenied = true;
    DebugWindow::write(QStringLiteral("GPSLocation::status::access denied"));
    return;
  }
  DebugWindow::write(QStringLiteral("GPSLocation::status::%1").arg(int(error)));
}

void GPSLocation::onPositionUpdated_EH(const QGeoPositionInfo &info) {
  const QGeoCoordinate c = info.coordinate();
  if (!c.isValid())
    return;
  m_accessDenied = false;
  geolocationUpdateHandler(c.latitude(), c.longitude());
  if (info.hasAttribute(QGeoPositionInfo::Direction))
    m_map.BoatIcon()->setRotationDegrees(info.attribute(QGeoPositionInfo::Direction));
  m_track.add(info);
  setStale(false);
  m_readout.setGroundTrack(m_track.text());
  m_staleTimer.start();
}

void GPSLocation::geolocationUpdateHandler(qreal latitude, qreal longitude) {
  m_latitude = Coordinates::boundText(latitude, Coordinates::Axis::Latitude);
  m_longitude = Coordinates::boundText(longitude, Coordinates::Axis::Longitude);
  m_fix = Fix{latitude, longitude};
  m_map.updateBoatIconPosition(true, latitude, longitude);
}

std::optional<GPSLocation::Fix> GPSLocation::currentFix() const { return m_stale ? std::nullopt : m_fix; }

void GPSLocation::setStale(bool stale) {
  if (stale == m_stale)
    return;
  m_stale = stale;
  if (stale) {
    DebugWindow::write(QStringLiteral("GPSLocation::stale::no fix for %1 ms").arg(STALE_MS));
    // Figures of a fix that is gone would mislead; the next fix starts anew.
    m_track.reset();
    m_readout.setGroundTrack(QString());
  }
  if (platform::DisplayObject *look = m_map.BoatIcon()->childByName(QStringLiteral("mcBoat")))
    look->gotoAndStop(stale ? 2 : 1);
  m_readout.setGPSStatus(stale ? LOST_TEXT : QString());
}

#pragma once

#include "GroundTrack.h"

#include "platform/Clock.h"

#include <QGeoPositionInfoSource>
#include <QPointer>

#include <functional>
#include <optional>

class MapArea;
class PointerPosition;

// The boat's own position on the chart. Made and started by the chart
// canvas at the end of every chart load: it watches a position source
// (the device's location service, or the boat's instruments as the setting
// positionSource says), keeps every fix as two bound texts and has the
// canvas place the boat at its signed position, turned to the course over ground. With no
// fix for STALE_MS the boat is greyed and the readout says "GPS lost"
// until the next fix. While the fix is current the readout shows the
// boat's speed and course over ground (GroundTrack); they go with it.
//
// Ownership: one component per chart screen, made with the screen and
// started when its chart has loaded; a child of the canvas, whose readout
// lives as long. It owns its watcher.
class GPSLocation : public QObject {
  Q_OBJECT
public:
  static constexpr int UPDATE_INTERVAL_MS = 50;
  static constexpr int RELISTEN_MS = 5000;
  static constexpr int STALE_MS = 30000;
  // The readout's text while the fix is stale.
  static inline const QString LOST_TEXT = QStringLiteral("GPS lost");

  // Makes the watcher, or none when the device has no location service.
  using SourceFactory = std::function<QGeoPositionInfoSource *(QObject *parent)>;
  // Without a factory the setting positionSource decides.
  GPSLocation(MapArea &map, PointerPosition &readout, SourceFactory factory = {});

  void init();
  // A fix in signed degrees, north and east positive.
  void geolocationUpdateHandler(qreal latitude, qreal longitude);

  QGeoPositionInfoSource *watcher() const { return m_watcher; }
  bool accessDenied() const { return m_accessDenied; }
  bool isStale() const { return m_stale; }
  QString latitudeText() const { return m_latitude; }
  QString longitudeText() const { return m_longitude; }
  const GroundTrack &groundTrack() const { return m_track; }
  // The latest fix in signed degrees, while it is current: none before the
  // first and none while it is stale.
  struct Fix {
    qreal latitude, longitude;
  };
  std::optional<Fix> currentFix() const;

private:
  void listen();
  void onPositionUpdated_EH(const QGeoPositionInfo &info);
  void onStatus_EH(QGeoPositionInfoSource::Error error);
  void onTimer_EH();
  void setStale(bool stale);

  MapArea &m_map;
  PointerPosition &m_readout;
  SourceFactory m_factory;
  QPointer<QGeoPositionInfoSource> m_watcher;
  platform::Timer m_timer;
  platform::Timer m_staleTimer;
  QString m_latitude;
  QString m_longitude;
  GroundTrack m_track;
  std::optional<Fix> m_fix;
  bool m_accessDenied = false;
  bool m_started = false; // cleared by an error: the next listen starts the watcher again
  bool m_stale = false;
};

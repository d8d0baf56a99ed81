#pragma once

#include "platform/Clock.h"

#include <QGeoPositionInfoSource>

#include <memory>

class QNmeaPositionInfoSource;

// What every boat-instrument source shares: one Qt Positioning interface
// for the GPS component, the count of what was dropped and why, NMEA 0183
// sentences read with Qt's NMEA parser, and a reconnect back-off on the one
// clock for the sources that hold a link.
//
// Updates are delivered as they arrive; a receiver sends at most a few per
// second, so the requested interval is always met.
class PositionSource : public QGeoPositionInfoSource {
  Q_OBJECT
public:
  // The longest NMEA sentence accepted (the standard's is 82 characters).
  static constexpr int MAX_LINE = 256;
  static constexpr int FIRST_RETRY_MS = 1000;
  static constexpr int LAST_RETRY_MS = 30000;
  // A fix at most this much older than the last is out of order and ignored.
  static constexpr int OUT_OF_ORDER_MS = 5000;

  explicit PositionSource(const QString &name, QObject *parent = nullptr);
  ~PositionSource() override;

  QGeoPositionInfo lastKnownPosition(bool fromSatellitePositioningMethodsOnly = false) const override;
  PositioningMethods supportedPositioningMethods() const override { return SatellitePositioningMethods; }
  int minimumUpdateInterval() const override { return 0; }
  Error error() const override { return m_error; }
  void startUpdates() override;
  void stopUpdates() override;
  void requestUpdate(int timeout = 0) override;

  bool isActive() const { return m_active; }
  int droppedCount() const { return m_dropped; }
  // The delay before the next reconnect (0 while none is pending).
  int retryDelay() const { return m_retry.isActive() ? m_retry.interval() : 0; }

  // One NMEA 0183 sentence (with or without its line end): a valid fix is
  // delivered; a bad one is dropped and counted; others are ignored.
  void readSentence(const QByteArray &sentence);

protected:
  // The first startUpdates() opens the link or the file.
  virtual void open() = 0;
  void deliver(const QGeoPositionInfo &info);
  void drop(const QString &reason, const QByteArray &what);
  void fail(Error error, const QString &detail);
  void note(const QString &detail);
  // Link sources: connected resets the back-off; lost schedules reconnect().
  void linkUp();
  void linkLost(const QString &why);
  virtual void reconnect() {}
  // Splits a stream into lines; an over-long line is dropped.
  void readStream(const QByteArray &bytes, int maxLine, const std::function<void(const QByteArray &)> &line);

private:
  QString m_name;
  bool m_active = false;
  bool m_opened = false;
  Error m_error = NoError;
  QGeoPositionInfo m_last;
  int m_dropped = 0;
  int m_nextRetry = FIRST_RETRY_MS;
  platform::Timer m_retry;
  QByteArray m_partial;
  bool m_skipLine = false;
  std::unique_ptr<QNmeaPositionInfoSource> m_parser;
  double m_course = -1; // from VTG, for the position sentences that carry none
};

#pragma once

#include "PositionSource.h"

#include <QByteArrayList>

// An NMEA 0183 log replayed at the pace of its own timestamps, on the one
// clock: the sentences of one fix go out together, the next fix after the
// time between the two. For the desktop and for tests.
class NmeaFileSource : public PositionSource {
  Q_OBJECT
public:
  static constexpr qint64 MAX_FILE = 64 << 20;
  explicit NmeaFileSource(const QString &path, QObject *parent = nullptr);

  bool atEnd() const { return m_loaded && m_next >= m_lines.size(); }

protected:
  void open() override;

private:
  void replay();
  QString m_path;
  bool m_loaded = false;
  QByteArrayList m_lines;
  qsizetype m_next = 0;
  qint64 m_groupTime = -1; // milliseconds of the day of the fix going out
  platform::Timer m_timer;
};

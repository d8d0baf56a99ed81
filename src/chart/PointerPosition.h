#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>

namespace platform {
class TextField;
}

// The readout at the chart window's top-left corner: latitude, longitude
// and the value under the finger, and the boat's speed and course. Empty until the first reading, it waits
// out of view and slides in with the first touch of the chart or the first
// fix, so no empty box lies over the markers. The pointer button of the
// header slides it out of view and back at any time.
class PointerPosition : public platform::DisplayObject {
  Q_OBJECT
public:
  static constexpr int SLIDE_MS = 500;

  explicit PointerPosition(platform::DisplayObject *parent = nullptr);

  QString LatitudeText() const;
  void setLatitudeText(const QString &text);
  void setPositionTexts(const QString &latitude, const QString &longitude);
  QString LongitudeText() const;
  void setLongitudeText(const QString &text);
  QString TemperatureValue() const;
  void setTemperatureValue(const QString &text);
  // Why the value reads as it does: the image's date, or what lies there.
  QString ReasonText() const;
  void setReasonText(const QString &text);
  // The position source's state under the readout; shown only when there
  // is something to say.
  void setGPSStatus(const QString &text);
  // The boat's speed and course over ground while its fix is current, on the
  // status line (which speaks only when the fix is not); empty hides it.
  QString GroundTrackText() const;
  void setGroundTrack(const QString &text);

  void showHide(platform::DisplayObject *icon);
  // A reading arrived (a touch of the chart, a fix): the first one brings
  // the readout into view unless the user chose with the pointer button.
  void reading();
  bool isVisible() const { return x() == 3; }
  bool isSliding() const { return m_sliding; }

private:
  void slide(qreal from, qreal to);
  // A reason too long for its line wraps onto a second one; the panel and
  // the GPS status below grow and move with it.
  void fitReason();

  platform::TextField *m_lat = nullptr;
  platform::TextField *m_long = nullptr;
  platform::TextField *m_temp = nullptr;
  platform::TextField *m_reason = nullptr;
  platform::TextField *m_gps = nullptr;
  platform::TextField *m_track = nullptr;
  platform::DisplayObject *m_back = nullptr;
  qreal m_reasonHeight = 0, m_gpsY = 0, m_backHeight = 0;
  bool m_sliding = false;
  bool m_waiting = true; // for the first reading, the user not having chosen

signals:
  // In view (true) or out of it, when a slide starts.
  void shownChanged(bool shown);
};

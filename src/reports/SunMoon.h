#pragma once

#include "DayLight.h"

#include "platform/DisplayObject.h"

#include <QDomElement>
#include <QPointer>

namespace platform {
class TextField;
class Tween;
} // namespace platform

// The sun and moon pop-up of the chart screen, on the layout SunMoonBG: the
// day's date, sunrise and sunset, the moon's phase by name with its picture
// (mcMoon, 24 frames) and a percentage text, all from the map-data
// document's sunmoon section. It grows from 0.2 to full size about its
// centre when opened and shrinks back while hidden when closed; while either
// animation runs it is busy and ignores showHide().
//
// Ownership: one per chart screen, in the chart screen root; the right
// menu, to which the chart screen's wiring attaches it, opens and closes it.
class SunMoon : public platform::DisplayObject {
  Q_OBJECT
public:
  static constexpr int ANIMATION_MS = 500;
  static constexpr qreal HIDDEN_SCALE = 0.2;
  // Where the full-size panel's top left lies in the chart screen root.
  static constexpr qreal LEFT = 3;
  static constexpr qreal TOP = -20.5;

  explicit SunMoon(platform::DisplayObject *parent = nullptr);
  ~SunMoon() override;

  // Fills the panel from a map-data document's sunmoon section.
  void update(const QDomElement &section);
  // Opens the panel, or closes it when it is open; nothing while busy.
  void showHide();
  // Closes at once, with no animation (another pop-up is opening).
  void onHideTweenCompleted();
  // Copies the five texts and the moon picture to a clip with the same children.
  void printSunMoonPhase(platform::DisplayObject *target) const;

  bool isBusy() const { return m_busy; }
  // Sunrise and sunset as update() last read them.
  const DayLight &dayLight() const { return m_day; }
  int moonPicture() const;

signals:
  // The close button was tapped; the right menu clears its selected button.
  void closeTapped();

private:
  void onCloseClick_TEH();
  void open();
  void close();
  void animateTo(qreal from, qreal to, bool closing);
  void stopTween();
  platform::TextField *field(const char *name) const;

  platform::DisplayObject *m_moon = nullptr;
  QPointer<platform::Tween> m_tween;
  bool m_busy = false;
  DayLight m_day;
};

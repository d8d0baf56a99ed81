#pragma once

#include "DayLight.h"

#include <QObject>
#include <QPointer>

class DisplayOptions;
class MapArea;
class MyRadioButton;
namespace platform {
class Timer;
}

// Night mode of the chart screen: automatic (the default) from the region's
// sunset to its sunrise, or on or off by hand. The layers panel gets two
// buttons below the layers': "Night mode" shows and switches the look (a tap
// makes the choice by hand), "Night mode: automatic" goes back to the sun.
// The choice is kept across starts (AppSettings::choice "nightMode": auto,
// on or off); the switch at sunset or sunrise runs on the one clock.
//
// Ownership: one per chart screen, a QObject child of the canvas; the
// composition root applies the look when changed() says so.
class NightMode : public QObject {
  Q_OBJECT
public:
  enum class Choice { Automatic, On, Off };

  NightMode(MapArea &map, DisplayOptions &layers, QObject *parent = nullptr);
  ~NightMode() override;

  // Its two buttons, once the canvas has made the layers' (and the breaks').
  void addButtons();
  // The region's sunrise and sunset, from its sun-and-moon section.
  void setDayLight(const DayLight &day);
  void choose(Choice choice);
  Choice choice() const { return m_choice; }
  bool isNight() const { return m_night; }

signals:
  void changed(bool night);

private:
  void update();

  MapArea &m_map;
  DisplayOptions &m_layers;
  DayLight m_day;
  Choice m_choice = Choice::Automatic;
  bool m_night = false;
  platform::Timer *m_timer = nullptr;
  QPointer<MyRadioButton> m_button, m_autoButton;
};

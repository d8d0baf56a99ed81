#pragma once

#include <QDomElement>
#include <QObject>
#include <QPointer>

#include <array>

class BuoysVO;
class MapArea;
class UIEvent;
namespace platform {
class DisplayObject;
}

// The buoy overlay: one marker per item of the buoys section in the chart's
// buoy container, counter-scaled like the hot bites; a tap opens the buoy's
// card, whose toggle chooses the buoy for one of the buoy report's three
// slots (the lowest empty one). The slots live here; the report's columns
// are told through the signals.
//
// Ownership: one per run, made by the start-up chain and attached to
// each chart screen's canvas in turn; the markers belong to the canvas's
// container, the cards to the screen root.
class BuoysLocation : public QObject {
  Q_OBJECT
public:
  static constexpr int SLOTS = 3;
  static inline const QString NO_BUOY_TITLE = QStringLiteral("No Buoy Set");

  explicit BuoysLocation(QObject *parent = nullptr);

  // The chart screen whose canvas the markers go on from now on.
  void attach(MapArea &map);

  QDomElement Data;
  // How many buoys are in the report (0 to 3).
  int Counter = 0;
  // True while a card opened by touch is on screen: the chart ignores new touches.
  bool BuoysSelected = false;

  void init();
  void drawLocation();
  void redraw();
  QList<BuoysVO *> markers() const;
  // The buoy in report slot 1, 2 or 3, or none.
  BuoysVO *slot(int index) const;
  static QString cardText(const BuoysVO *marker);
  void openCard(BuoysVO *marker);
  // Adds the buoy to the report, or takes it out when it is in.
  void toggleBuoy(BuoysVO *marker);

signals:
  // Report column 1 to 3 gets a title and a report in HTML.
  void reportColumn(int column, const QString &title, const QString &report);
  // Whether the report shows its hint that no buoy is chosen.
  void noBuoyHint(bool show);

private:
  platform::DisplayObject *container() const;
  void place(BuoysVO *marker) const;
  void onBuoysSelection_EH(const UIEvent &event);

  std::array<QPointer<BuoysVO>, SLOTS> m_slots;
  bool m_listening = false;
  QPointer<MapArea> m_map;
};

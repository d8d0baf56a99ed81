#pragma once

#include <QDomElement>
#include <QObject>
#include <QPointer>

class HotByteVO;
namespace platform {
class DisplayObject;
}

// The hot-bite overlay: one marker per item of the hotbytes section in the
// chart's hot-bite container, counter-scaled so it keeps its size on screen;
// a tap on a marker opens its card. After init() the markers are the only
// copy of the data (the hot-bite report reads them from the container).
//
// Ownership: one per run (inst), made by the start-up chain; the markers
// belong to the chart canvas's container, the cards to the screen root.
class HotByteLocation : public QObject {
  Q_OBJECT
public:
  static inline QPointer<HotByteLocation> inst;
  // The card shows this many characters of the note, as the reader sees them.
  static constexpr int NOTE_CHARS = 100;

  explicit HotByteLocation(QObject *parent = nullptr);

  // The hotbytes section, held until the markers are drawn.
  QDomElement Data;
  // True while a card opened by touch is on screen: the chart ignores new touches.
  bool HotByteSelected = false;

  void init();
  void drawLocation();
  void redraw();
  // The markers in container order.
  QList<HotByteVO *> markers() const;
  // The card's HTML for a marker.
  static QString cardText(const HotByteVO *marker);
  void openCard(HotByteVO *marker);

signals:
  // The markers of init() are in the container (the hot-bite report numbers them).
  void markersDrawn();

private:
  void place(HotByteVO *marker) const;
};

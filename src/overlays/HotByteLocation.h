#pragma once

#include <QDomElement>
#include <QObject>
#include <QPointer>

class HotByteVO;
class MapArea;
namespace platform {
class DisplayObject;
}

// The hot-bite overlay: one marker per item of the hotbytes section in the
// chart's hot-bite container, counter-scaled so it keeps its size on screen;
// a tap on a marker opens its card. After init() the markers are the only
// copy of the data (the hot-bite report reads them from the container).
//
// Ownership: one per run, made by the start-up chain and attached to
// each chart screen's canvas in turn; the markers belong to the canvas's
// container, the cards to the screen root.
class HotByteLocation : public QObject {
  Q_OBJECT
public:
  // The card shows this many characters of the note, as the reader sees them.
  static constexpr int NOTE_CHARS = 100;

  explicit HotByteLocation(QObject *parent = nullptr);

  // The chart screen whose canvas the markers go on from now on.
  void attach(MapArea &map);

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
  void markersDrawn(platform::DisplayObject *area);
  // A card opened here has closed.
  void cardClosed();

private:
  platform::DisplayObject *container() const;
  void place(HotByteVO *marker) const;

  QPointer<MapArea> m_map;
};

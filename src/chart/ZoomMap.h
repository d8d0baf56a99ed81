#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>

class Common;
class LatLangLabel;
class MapArea;
namespace platform {
class Timer;
}

// The zoom control: plus and minus buttons and the pinch levels. A zoom
// step shows one scaled snapshot of the chart at once; 1000 ms after the
// last step the chart container itself takes the new scale and everything
// that follows the chart is redrawn.
//
// It zooms the canvas it is made for, and follows the pinches of each
// navigation the canvas makes.
//
// Ownership: one per chart screen, in the chart screen root; it goes
// before the canvas. The snapshot holder lives in the canvas's MainAreaBMP
// while a zoom runs.
class ZoomMap : public platform::DisplayObject {
  Q_OBJECT
public:
  static constexpr int COMMIT_MS = 1000;
  static constexpr qreal MAX_LEVEL = 9;

  ZoomMap(MapArea &map, const Common &common, platform::DisplayObject *parent = nullptr);

  qreal Zoom() const { return m_level; }
  qreal zoomStep() const { return m_step; }
  qreal ResizeMap(qreal level);
  void ShowActualMap();
  void configureZoomStep() { m_step = 1; }
  void setHighestDepth();
  platform::DisplayObject *BMPArea() const { return m_holder; }
  bool commitPending() const;

  void plus();
  void minus();

  // The control stands turned by a quarter turn: its buttons are drawn from
  // one picture made in screen orientation, again only when a button's look
  // or the screen's scale changes, so a frame blits it.
  QRectF boundingRect() const override;
  void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
  // How often the picture was made.
  int pictureRenders() const { return m_renders; }

private:
  void onAddedToStage();
  void follow(LatLangLabel *navigation);
  void zoomPercent();
  void redrawMap();
  void releaseSnapshot();
  static qint64 memoryKb();

  MapArea &m_map;
  const Common &m_common;
  qreal m_level = 0;
  qreal m_step = 0.1;
  bool m_attached = false;
  platform::DisplayObject *m_plus = nullptr;
  platform::DisplayObject *m_minus = nullptr;
  platform::Timer *m_commit = nullptr;
  QPointer<platform::DisplayObject> m_holder;
  struct Look {
    QTransform linear; // the painter's turn and scale, no offset
    int plusFrame = 0, minusFrame = 0;
    bool operator==(const Look &) const = default;
  };
  Look look(const QTransform &world) const;
  struct Picture {
    Look look;
    QImage image;
    QRect device; // where the image lies, device pixels round the origin
  };
  // The window and a screenshot of another size each keep theirs, newest last.
  QList<Picture> m_pictures;
  QList<platform::BitmapFilter> m_pictureFilters;
  int m_renders = 0;
};

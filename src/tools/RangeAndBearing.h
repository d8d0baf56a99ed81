#pragma once

#include "TraceTools.h"

#include "platform/DisplayObject.h"

#include <QPointer>

class MapArea;

namespace platform {
class TextField;
}

// The measuring tool: a first point on the chart, a line from it to the
// pointer and the course and great-circle distance to it, both between the
// exact positions of the two points. The first
// point is a pick on the chart or, when its position is known, the boat.
// Touches and the mouse drive it alike: a press picks the first point, and
// a release away from it or a second press ends. The result stays on the
// chart and the panel until the next Start, Clear or Back.
//
// Ownership: one panel per chart screen (inst), a child of the chart screen
// root; its marks live in the chart's trace area, its cursor on the root.
class RangeAndBearing : public platform::DisplayObject {
  Q_OBJECT
public:
  static inline QPointer<RangeAndBearing> inst;
  static constexpr qreal EARTH_RADIUS_KM = 6372.797;
  static constexpr qreal KM_PER_NAUTICAL_MILE = 1.852;
  static constexpr qreal DEGREES_PER_RADIAN = 57.29577951308232;

  // Great-circle distance in nautical miles, truncated to two decimals.
  static qreal distanceNm(qreal lat1, qreal lon1, qreal lat2, qreal lon2);
  // The rhumb-line course (the constant course steered) from one position to
  // the other, in (0, 360]: due north is 360, east 90. The chart's x is not
  // scaled by the cosine of the latitude, so the screen direction is not it.
  static qreal bearing(qreal lat1, qreal lon1, qreal lat2, qreal lon2);
  static QString distanceText(qreal nm);

  explicit RangeAndBearing(platform::DisplayObject *parent = nullptr);
  ~RangeAndBearing() override;

  // Gives the tool the chart it measures on.
  void wire(MapArea *map);
  // The tools menu shows and hides the panel; hiding it clears.
  void open();
  void close();

  void start();
  void end();
  void clear();
  // Starts a measurement from the boat; false while its position is unknown.
  bool startFromBoat();
  void redraw();
  void hideControls(bool flag);

  platform::DisplayObject *startMark() const { return m_start; }
  platform::DisplayObject *endMark() const { return m_end; }
  platform::DisplayObject *line() const { return m_line; }
  platform::DisplayObject *cursor() const { return m_surface.cursor(); }
  bool picking() const { return m_picking; }

signals:
  void closed();

private:
  platform::TextField *field(const char *name) const;
  platform::DisplayObject *area() const;
  QPointF inMainArea(const QPointF &stagePos) const;
  void listen();
  void stopListening();
  void pick(const QPointF &stagePos);
  void firstPoint(const QPointF &chartPos);
  void finish(const QPointF &stagePos, bool showStart);
  void update();
  void removeMarks();

  QPointer<MapArea> m_map;
  QPointer<platform::DisplayObject> m_start;
  QPointer<platform::DisplayObject> m_end;
  QPointer<platform::DisplayObject> m_line;
  tracetools::PickSurface m_surface;
  QPointF m_pointer;
  bool m_endFlag = false;
  bool m_picking = false;
  QMetaObject::Connection m_frame;
};

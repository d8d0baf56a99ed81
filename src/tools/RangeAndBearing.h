#pragma once

#include "ChartTool.h"

#include <QPointer>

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
// Ownership: one panel per chart screen, a child of the chart screen root;
// its marks live in the chart's trace area, its cursor on the root.
class RangeAndBearing : public ChartTool {
  Q_OBJECT
public:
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

  explicit RangeAndBearing(MapArea &map, platform::DisplayObject *parent = nullptr);
  ~RangeAndBearing() override;

  // The tools menu shows and hides the panel; hiding it clears.
  void activate() override;
  void deactivate() override;

  void start();
  void clear();
  // Starts a measurement from the boat; false while its position is unknown.
  bool startFromBoat();
  void hideControls(bool flag);

  platform::DisplayObject *startMark() const { return m_start; }
  platform::DisplayObject *endMark() const { return m_end; }
  platform::DisplayObject *line() const { return m_line; }

protected:
  void canvasPressEvent(const ChartPointer &pointer) override;
  void canvasMoveEvent(const ChartPointer &pointer) override;
  void canvasReleaseEvent(const ChartPointer &pointer) override;
  void redrawMarks() override;

private:
  platform::TextField *field(const char *name) const;
  void stopListening();
  void firstPoint(const QPointF &areaPos);
  void finish(const QPointF &stagePos, bool showStart);
  void update();
  void removeMarks();

  QPointer<platform::DisplayObject> m_start;
  QPointer<platform::DisplayObject> m_end;
  QPointer<platform::DisplayObject> m_line;
  QPointF m_pointer;
  bool m_endFlag = false;
  QMetaObject::Connection m_frame;
};

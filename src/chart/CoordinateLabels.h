#pragma once

#include "platform/DisplayObject.h"

#include <QList>

#include <optional>

class Common;
namespace platform {
class TextField;
}

// A set of coordinate labels along one edge of the window: whole-degree
// labels, and in the fine sets 10-minute labels too. The label classes are
// this set for one axis and one density.
class CoordinateLabels : public platform::DisplayObject {
  Q_OBJECT
public:
  enum Axis { Longitude, Latitude };

  // The chart's geometry and colour come from common.
  CoordinateLabels(Axis axis, bool fine, const QString &start, const QString &end, const QString &diagnosticName,
                   const Common &common, platform::DisplayObject *parent = nullptr);

  void draw();
  void redraw();
  // Where the grid these labels belong to puts its drawing's origin along
  // the axis, in chart coordinates: each label stays at its line from it.
  void alignToGrid(qreal gridOrigin);
  const QList<platform::TextField *> &labels() const { return m_labels; }
  // Where the walk along the edge starts, by the edge's minutes.
  static qreal startPosition(Axis axis, bool fine, int minutes, qreal W, qreal H);

private:
  void addLabel(qreal x, qreal y, qreal line, const QString &html);
  void measureOffsets();
  void place(qreal scale);

  const Common &m_common;
  Axis m_axis;
  bool m_fine;
  QString m_start, m_end;
  QString m_diagnosticName;
  bool m_drawn = false;
  QList<platform::TextField *> m_labels;
  // Per label: its line along the axis in the drawing's frame, and where the
  // label starts from that line on screen (as drawn at scale 1).
  QList<qreal> m_lines;
  QList<qreal> m_offsets;
  std::optional<qreal> m_gridOrigin;
};

class LongitudeLabel : public CoordinateLabels {
  Q_OBJECT
public:
  LongitudeLabel(const QString &start, const QString &end, const Common &common,
                 platform::DisplayObject *parent = nullptr) :
      CoordinateLabels(Longitude, false, start, end, QStringLiteral("LongitudeLabel"), common, parent) {}
};

class LongitudeLabel2 : public CoordinateLabels {
  Q_OBJECT
public:
  LongitudeLabel2(const QString &start, const QString &end, const Common &common,
                  platform::DisplayObject *parent = nullptr) :
      CoordinateLabels(Longitude, true, start, end, QStringLiteral("LongitudeLabel2"), common, parent) {}
};

class LatitudeLabel : public CoordinateLabels {
  Q_OBJECT
public:
  LatitudeLabel(const QString &start, const QString &end, const Common &common,
                platform::DisplayObject *parent = nullptr) :
      CoordinateLabels(Latitude, false, start, end, QStringLiteral("LatitutdeLabel"), common, parent) {}
};

class LatitudeLabel2 : public CoordinateLabels {
  Q_OBJECT
public:
  LatitudeLabel2(const QString &start, const QString &end, const Common &common,
                 platform::DisplayObject *parent = nullptr) :
      CoordinateLabels(Latitude, true, start, end, QStringLiteral("LatitutdeLabel2"), common, parent) {}
};

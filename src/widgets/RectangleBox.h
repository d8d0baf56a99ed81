#pragma once

#include "platform/DisplayObject.h"

#include <QVariant>

// A plain filled and outlined rectangle from (0, 0), drawn when attached.
class RectangleBox : public platform::DisplayObject {
  Q_OBJECT
public:
  RectangleBox(qreal width, qreal height, quint32 fillColor = 0x000000, qreal fillAlpha = 1.0, qreal thickness = 1.0,
               quint32 lineColor = 0x999999, qreal lineAlpha = 0.5, platform::DisplayObject *parent = nullptr);

  qreal Width;
  qreal Height;
  QVariant Data;

  // Redraws with the last Width and Height.
  void resize();

private:
  void drawBox();

  quint32 m_fillColor;
  qreal m_fillAlpha;
  qreal m_thickness;
  quint32 m_lineColor;
  qreal m_lineAlpha;
  bool m_drawn = false;
};

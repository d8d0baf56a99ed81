#include "RectangleBox.h"

RectangleBox::RectangleBox(qreal width, qreal height, quint32 fillColor, qreal fillAlpha, qreal thickness,
                           quint32 lineColor, qreal lineAlpha, platform::DisplayObject *parent) :
    DisplayObject(parent),
    Width(width), Height(height), m_fillColor(fillColor), m_fillAlpha(fillAlpha), m_thickness(thickness),
    m_lineColor(lineColor), m_lineAlpha(lineAlpha) {
  connect(this, &DisplayObject::addedToStage, this, [this] {
    if (!m_drawn)
      drawBox();
  });
  if (scene())
    drawBox();
}

void RectangleBox::resize() { drawBox(); }

void RectangleBox::drawBox() {
  m_drawn = true;
  graphics().clear();
  graphics().lineStyle(m_thickness, m_lineColor, m_lineAlpha);
  graphics().beginFill(m_fillColor, m_fillAlpha);
  graphics().drawRect(0, 0, Width, Height);
  graphics().endFill();
}

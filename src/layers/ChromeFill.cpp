#include "ChromeFill.h"

#include "platform/Stage.h"

ChromeFill::ChromeFill(platform::Stage &stage, DisplayObject *parent) : DisplayObject(parent), m_stage(stage) {
  setName(QStringLiteral("ChromeFill"));
  setMouseEnabled(false);
  setMouseChildren(false);
  connect(&stage, &platform::Stage::designResized, this, &ChromeFill::draw);
  // Drawn in the surface's coordinates wherever the screen root lies.
  connect(this, &DisplayObject::addedToStage, this, &ChromeFill::draw);
  draw();
}

void ChromeFill::draw() {
  graphics().clear();
  const QSizeF design = m_stage.designSize();
  const QSizeF extra = m_stage.extraSize();
  const QPointF origin = parentObject() ? parentObject()->mapFromScene(QPointF(0, 0)) : QPointF();
  if (extra.width() > 0) {
    const qreal x = origin.x() + platform::Stage::WIDTH;
    graphics().beginFill(BAR);
    graphics().drawRect(x, origin.y(), extra.width(), HEADER_HEIGHT - EDGE_WIDTH);
    graphics().endFill();
    graphics().beginFill(EDGE);
    graphics().drawRect(x, origin.y() + HEADER_HEIGHT - EDGE_WIDTH, extra.width(), EDGE_WIDTH);
    graphics().endFill();
  }
  if (extra.height() > 0) {
    const qreal x = origin.x() + design.width() - COLUMN_WIDTH;
    graphics().beginFill(BAR);
    graphics().drawRect(x, origin.y() + platform::Stage::HEIGHT, COLUMN_WIDTH, extra.height());
    graphics().endFill();
    graphics().beginFill(EDGE);
    graphics().drawRect(x, origin.y() + platform::Stage::HEIGHT, 1.5, extra.height());
    graphics().endFill();
  }
}

#include "GridLines.h"

#include "Common.h"

GridLines::GridLines(int stepMinutes, const QString &diagnosticName, const Common &common,
                     platform::DisplayObject *parent) :
    DisplayObject(parent),
    m_common(common), m_step(stepMinutes), m_diagnosticName(diagnosticName) {
  setName(diagnosticName == u"Grid1" ? QStringLiteral("Grid") : diagnosticName);
  setMouseEnabled(false);
  setMouseChildren(false);
  connect(this, &DisplayObject::addedToStage, this, &GridLines::draw);
  if (scene())
    draw();
}

platform::DisplayObject *GridLines::addLine(qreal x, qreal y, qreal w, qreal h) {
  auto *line = new DisplayObject(this);
  line->setPos(x, y);
  line->graphics().beginFill(m_common.GridColor(), 1);
  line->graphics().drawRect(0, 0, w, h);
  line->graphics().endFill();
  line->setProperty("lineSize", QSizeF(w, h));
  // A thin antialiased rectangle as long as the chart costs more to fill on
  // every pan frame than a blit of its picture.
  line->setCacheAsBitmap(true);
  m_lines.append(line);
  return line;
}

namespace {
// A signed count of minutes modulo a step, never negative: lines fall on the
// same minutes on either side of the equator and of 0 degrees.
int minuteOf(int minutes, int step) { return ((minutes % step) + step) % step; }
} // namespace

void GridLines::draw() {
  if (m_drawn)
    return;
  m_drawn = true;
  const qreal W = m_common.AreaWidth(), H = m_common.AreaHeight();
  const int nLat = Common::hcountNew, nLong = Common::vcountNew;
  graphics().beginFill(0x00FF00, 0);
  graphics().drawRect(0, 0, W, H);
  graphics().endFill();
  bool first = true;
  for (int k = 0; k <= nLat && nLat > 0; ++k) {
    if (minuteOf(Common::stLatMinutes + k, m_step) != 0)
      continue;
    qreal y = H - k * H / nLat;
    addLine(0, y, W, 0.5);
    if (first)
      m_startLineY = y, first = false;
    ++m_horizontal;
  }
  first = true;
  for (int k = 0; k <= nLong && nLong > 0; ++k) {
    if (minuteOf(Common::stLongMinutes - k, m_step) != 0)
      continue;
    qreal x = W - k * W / nLong;
    addLine(x, 0, 0.5, H);
    if (first)
      m_startLineX = x, first = false;
  }
  setPos(-width() / 2, -height() / 2);
}

void GridLines::redraw() {
  platform::DisplayObject *area = parentObject();
  platform::DisplayObject *container = area ? area->parentObject() : nullptr;
  qreal sx = container ? container->scaleX() : 1, sy = container ? container->scaleY() : 1;
  const quint32 color = m_common.GridColor();
  for (int i = 0; i < m_lines.size(); ++i) {
    platform::DisplayObject *line = m_lines.at(i);
    QSizeF size = line->property("lineSize").toSizeF();
    line->graphics().clear();
    line->graphics().beginFill(color, 1);
    line->graphics().drawRect(0, 0, size.width(), size.height());
    line->graphics().endFill();
    if (i < m_horizontal)
      line->setScaleY(1 / sy);
    else
      line->setScaleX(1 / sx);
  }
}

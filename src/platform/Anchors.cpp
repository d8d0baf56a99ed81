#include "Anchors.h"

#include "DisplayObject.h"
#include "Stage.h"

namespace platform {

Anchors::Anchors(Stage &stage, QObject *parent) : QObject(parent), m_stage(stage) {
  connect(&stage, &Stage::designResized, this, &Anchors::place);
}

void Anchors::anchor(DisplayObject *object, int edges) {
  if (!object)
    return;
  m_anchored.push_back({object, edges, {}});
  place();
}

void Anchors::fit(DisplayObject *panel, std::function<QRectF()> room) {
  auto *fits = dynamic_cast<FitsRoom *>(panel);
  if (!fits || !room)
    return;
  m_fitted.push_back({panel, fits, std::move(room)});
  fits->fitRoom(m_fitted.back().room());
}

void Anchors::place() {
  const QSizeF extra = m_stage.extraSize();
  std::erase_if(m_anchored, [](const Anchored &a) { return !a.object; });
  for (Anchored &a : m_anchored) {
    const QPointF shift((a.edges & Right) ? extra.width() : 0, (a.edges & Bottom) ? extra.height() : 0);
    // By the difference: what the part did to its own place since is kept.
    a.object->setPos(a.object->pos() + shift - a.applied);
    a.applied = shift;
  }
  std::erase_if(m_fitted, [](const Fitted &f) { return !f.object; });
  for (Fitted &f : m_fitted)
    f.panel->fitRoom(f.room());
}

} // namespace platform

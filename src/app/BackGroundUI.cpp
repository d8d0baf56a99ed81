#include "BackGroundUI.h"

#include "platform/Stage.h"

BackGroundUI::BackGroundUI(platform::DisplayObject *parent) : DisplayObject(parent) {
  setName(QStringLiteral("BackGroundUI"));
  setPos(-3, 41);
  setMouseEnabled(false);
  auto fill = [this] {
    if (m_filled)
      return;
    m_filled = true;
    graphics().lineStyle(0, 0xFFFFFF, 0);
    graphics().beginFill(0xFFFFFF, 0);
    graphics().drawRect(0, 0, platform::Stage::WIDTH, platform::Stage::HEIGHT);
    graphics().endFill();
  };
  connect(this, &DisplayObject::addedToStage, this, fill);
  if (scene())
    fill();
}

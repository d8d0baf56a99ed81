#include "LoadUI.h"

#include "BackGroundUI.h"

#include "shell/Global.h"
#include "shell/LayerLoading.h"

LoadUI *LoadUI::inst() {
  static LoadUI loadUI;
  return &loadUI;
}

void LoadUI::init() {
  platform::DisplayObject *appRoot = Global::main ? Global::main->appRoot() : nullptr;
  auto *background = new BackGroundUI;
  BackGroundUI::inst = background;
  if (appRoot)
    appRoot->addChild(background);
  // Panels in their order, each above the ones before: MapHeader, TopHeader,
  // DateMenu, DisplayOptions, PointerPosition, ZoomMap, SunMoon, RightMenu,
  // WelCome; then the chart's own containers; then the layer loading bar.
  if (m_parts && m_parts->createPanels)
    m_parts->createPanels(background);
  if (m_parts && m_parts->createMapArea)
    m_parts->createMapArea(background);
  auto *bar = new common::Loading;
  common::Loading::inst = bar;
  background->addChild(bar);
  m_built = true;
}

void LoadUI::reInit() {
  if (m_parts && m_parts->clearPanels)
    m_parts->clearPanels();
  common::Loading::inst = nullptr;
  if (BackGroundUI::inst) {
    BackGroundUI::inst->removeFromParentAndDelete();
    BackGroundUI::inst = nullptr;
  }
  init();
}

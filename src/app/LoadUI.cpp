#include "LoadUI.h"

#include "BackGroundUI.h"

#include "shell/Global.h"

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
  if (m_parts && m_parts->createChartScreen)
    m_parts->createChartScreen(background);
  m_built = true;
}

void LoadUI::remove() {
  if (m_parts && m_parts->clearChartScreen)
    m_parts->clearChartScreen();
  if (BackGroundUI::inst) {
    BackGroundUI::inst->removeFromParentAndDelete();
    BackGroundUI::inst = nullptr;
  }
}

void LoadUI::reInit() {
  remove();
  init();
}

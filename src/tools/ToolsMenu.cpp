#include "ToolsMenu.h"

#include "Tool.h"

#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/Stage.h"

#include <algorithm>

using platform::DisplayObject;

namespace {
// In the header bar, right of the pointer button: never under a panel.
constexpr QPointF MENU_POS{437, -34};
} // namespace

ToolsMenu::ToolsMenu(DisplayObject *parent) : DisplayObject(parent) {
  platform::Assets::build(this, QStringLiteral("ToolsMenuBG"));
  setName(QStringLiteral("ToolsMenu"));
  setPos(MENU_POS);
  DisplayObject *button = childByName(QStringLiteral("btnTools"));
  if (button) {
    button->gotoAndStop(1);
    button->setButtonMode(true);
    button->setMouseChildren(false);
    shell::onTap(button, this, [this] { showList(!listShown()); });
  }
  showList(false);
  if (auto *stage = platform::Stage::instance())
    connect(stage, &platform::Stage::backKey, this, [this](bool *cancel) {
      if (openEntry().isEmpty() && !listShown())
        return;
      closeOpenTool();
      showList(false);
      if (cancel)
        *cancel = true;
    });
}

void ToolsMenu::addTool(const QString &entry, Tool &tool) {
  DisplayObject *list = childByName(QStringLiteral("mcToolList"));
  if (DisplayObject *button = list ? list->childByName(entry) : nullptr) {
    button->setButtonMode(true);
    button->setMouseChildren(false);
    shell::onTap(button, this, [this, entry] { openTool(entry); });
  }
  m_tools.push_back({entry, &tool});
}

Tool *ToolsMenu::openedTool() const {
  for (const Entry &e : m_tools)
    if (e.entry == m_open)
      return e.tool;
  return nullptr;
}

void ToolsMenu::openTool(const QString &entry) {
  showList(false);
  closeOpenTool();
  for (const Entry &e : m_tools)
    if (e.entry == entry) {
      m_open = entry;
      e.tool->activate();
    }
}

void ToolsMenu::closeOpenTool() {
  Tool *tool = openedTool();
  m_open.clear();
  if (tool && tool->isActive())
    tool->deactivate();
}

QString ToolsMenu::openEntry() const {
  const Tool *tool = openedTool();
  return tool && tool->isActive() ? m_open : QString();
}

bool ToolsMenu::listShown() const {
  DisplayObject *list = childByName(QStringLiteral("mcToolList"));
  return list && list->visibleFlag();
}

void ToolsMenu::showList(bool on) {
  DisplayObject *list = childByName(QStringLiteral("mcToolList"));
  // The button lies under the panels; the open list lies over them all.
  if (DisplayObject *parent = parentObject(); parent && list && on != list->visibleFlag()) {
    if (on) {
      m_restIndex = parent->childIndex(this);
      parent->raiseToTop(this);
    } else if (m_restIndex >= 0) {
      parent->setChildIndex(this, std::min(m_restIndex, parent->numChildren() - 1));
      m_restIndex = -1;
    }
  }
  if (list)
    list->setVisibleFlag(on);
  if (DisplayObject *button = childByName(QStringLiteral("btnTools")))
    button->gotoAndStop(on ? 2 : 1);
}

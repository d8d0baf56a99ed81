#include "ToolsMenu.h"

#include "AnimationView.h"
#include "Help.h"
#include "Print.h"
#include "RangeAndBearing.h"
#include "TraceRouteReport.h"

#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/Stage.h"

#include <algorithm>

using platform::DisplayObject;

namespace {
// In the header bar, right of the pointer button: never under a panel.
constexpr QPointF MENU_POS{437, -34};
const QString RANGE_ENTRY = QStringLiteral("btnRangeBearing");
const QString ROUTE_ENTRY = QStringLiteral("btnRoute");
const QString ANIMATION_ENTRY = QStringLiteral("btnAnimation");
const QString HELP_ENTRY = QStringLiteral("btnHelp");
const QString PRINT_ENTRY = QStringLiteral("btnPrint");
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
      if (m_open.isEmpty() && !listShown())
        return;
      if (!m_open.isEmpty())
        closeOpenTool();
      showList(false);
      if (cancel)
        *cancel = true;
    });
}

namespace {
// The menu's entry for a tool with open() and close() and a closed() signal.
template <typename T> ToolsMenu::Tool entryFor(const QString &entry, T *tool) {
  QPointer<T> t(tool);
  return {entry,
          [t] {
            if (t)
              t->open();
          },
          [t] {
            if (t)
              t->close();
          }};
}
} // namespace

void ToolsMenu::wire(MapArea *map) {
  if (RangeAndBearing *tool = RangeAndBearing::inst) {
    tool->wire(map);
    addTool(entryFor(RANGE_ENTRY, tool));
    connect(tool, &RangeAndBearing::closed, this, [this] { toolClosed(RANGE_ENTRY); });
  }
  if (TraceRouteReport *tool = TraceRouteReport::inst) {
    tool->wire(map);
    addTool(entryFor(ROUTE_ENTRY, tool));
    connect(tool, &TraceRouteReport::closed, this, [this] { toolClosed(ROUTE_ENTRY); });
  }
  if (AnimationView *tool = AnimationView::inst) {
    tool->wire(map);
    addTool(entryFor(ANIMATION_ENTRY, tool));
    connect(tool, &AnimationView::closed, this, [this] { toolClosed(ANIMATION_ENTRY); });
  }
  // Printing has no panel: the entry starts a job and the tool is done.
  delete Print::inst;
  Print::inst = new Print(map, this);
  QPointer<Print> print(Print::inst);
  addTool({PRINT_ENTRY,
           [this, print] {
             toolClosed(PRINT_ENTRY);
             if (print)
               print->printContent();
           },
           {}});
  if (Help *tool = Help::inst) {
    addTool(entryFor(HELP_ENTRY, tool));
    connect(tool, &Help::closed, this, [this] { toolClosed(HELP_ENTRY); });
  }
}

void ToolsMenu::addTool(Tool tool) {
  DisplayObject *list = childByName(QStringLiteral("mcToolList"));
  DisplayObject *entry = list ? list->childByName(tool.entry) : nullptr;
  if (entry) {
    entry->setButtonMode(true);
    entry->setMouseChildren(false);
    const QString name = tool.entry;
    shell::onTap(entry, this, [this, name] { openTool(name); });
  }
  m_tools.push_back(std::move(tool));
}

void ToolsMenu::openTool(const QString &entry) {
  showList(false);
  closeOpenTool();
  for (const Tool &tool : m_tools)
    if (tool.entry == entry) {
      m_open = entry;
      if (tool.open)
        tool.open();
    }
}

void ToolsMenu::closeOpenTool() {
  const QString open = std::exchange(m_open, QString());
  for (const Tool &tool : m_tools)
    if (tool.entry == open && tool.close)
      tool.close();
}

void ToolsMenu::toolClosed(const QString &entry) {
  if (m_open == entry)
    m_open.clear();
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

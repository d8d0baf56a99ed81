#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>

#include <functional>
#include <vector>

class MapArea;

// The chart screen's way into the tools: a "Tools" button that opens a list
// with one entry per tool. One tool is open at a time: opening one closes
// the others; Back (the tool's own button or the device key) closes it.
//
// Ownership: one per chart screen (inst), a child of the chart screen root;
// it only points at the tools, which belong to the root as well.
class ToolsMenu : public platform::DisplayObject {
  Q_OBJECT
public:
  static inline QPointer<ToolsMenu> inst;

  explicit ToolsMenu(platform::DisplayObject *parent = nullptr);

  // Wires the tools made for this chart screen to the menu and the chart.
  void wire(MapArea *map);

  struct Tool {
    QString entry; // the list's button
    std::function<void()> open;
    std::function<void()> close;
  };
  void addTool(Tool tool);
  void openTool(const QString &entry);
  void closeOpenTool();
  // A tool closed itself.
  void toolClosed(const QString &entry);
  QString openEntry() const { return m_open; }
  bool listShown() const;
  void showList(bool on);

private:
  std::vector<Tool> m_tools;
  QString m_open;
  // Where the menu lies among its siblings while its list is closed.
  int m_restIndex = -1;
};

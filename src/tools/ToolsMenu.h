#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>

#include <vector>

class Tool;

// The chart screen's way into the tools: a "Tools" button that opens a list
// with one entry per tool. One tool is open at a time: opening one closes
// the others; Back (the tool's own button or the device key) closes it.
//
// Ownership: one per chart screen, a child of the chart screen root; it only
// points at the tools, which belong to the root as well (printing to the
// menu itself) and go with it.
class ToolsMenu : public platform::DisplayObject {
  Q_OBJECT
public:
  // The list's buttons.
  static inline const QString RANGE_ENTRY = QStringLiteral("btnRangeBearing");
  static inline const QString ROUTE_ENTRY = QStringLiteral("btnRoute");
  static inline const QString ANIMATION_ENTRY = QStringLiteral("btnAnimation");
  static inline const QString HELP_ENTRY = QStringLiteral("btnHelp");
  static inline const QString PRINT_ENTRY = QStringLiteral("btnPrint");

  explicit ToolsMenu(platform::DisplayObject *parent = nullptr);

  // The tool behind a button of the list.
  void addTool(const QString &entry, Tool &tool);
  void openTool(const QString &entry);
  void closeOpenTool();
  // The entry of the tool that is open, or none (a tool may close itself).
  QString openEntry() const;
  bool listShown() const;
  void showList(bool on);

private:
  struct Entry {
    QString entry;
    Tool *tool;
  };
  Tool *openedTool() const;

  std::vector<Entry> m_tools;
  QString m_open;
  // Where the menu lies among its siblings while its list is closed.
  int m_restIndex = -1;
};

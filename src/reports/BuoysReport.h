#pragma once

#include "platform/DisplayObject.h"

#include <QObject>
#include <QPointer>

#include <array>

class StepScroller;
namespace platform {
class TextField;
}

// The buoy report: the reports of up to three buoys side by side on the
// welcome panel's buoy view, each column with its title, its own held-arrow
// scrolling and its HTML report; a hint shows while no buoy is chosen. The
// buoy overlay keeps the slots and says what each column shows.
//
// Ownership: one per run (the session's); it holds the view only by QPointer, as each
// chart screen brings its own; the column fields belong to the view.
class BuoysReport : public QObject {
  Q_OBJECT
public:
  static constexpr int COLUMNS = 3;
  static constexpr qreal TOP = 30;
  static constexpr qreal COLUMN_WIDTH = 170;
  static constexpr qreal COLUMN_X[COLUMNS] = {5, 210, 400};
  static inline const QString NO_BUOY = QStringLiteral("No Buoy Set");

  explicit BuoysReport(QObject *parent = nullptr);

  void init(platform::DisplayObject *view);
  // Column 1 to 3 gets a title and a report in HTML.
  void showLabel(int column, const QString &title, const QString &report);
  void showLabel1(const QString &title, const QString &report) { showLabel(1, title, report); }
  void showLabel2(const QString &title, const QString &report) { showLabel(2, title, report); }
  void showLabel3(const QString &title, const QString &report) { showLabel(3, title, report); }
  void showHideStart(bool show);
  void removeAllReference();

  platform::TextField *column(int n) const;
  platform::TextField *title(int n) const;
  StepScroller *scroller(int n) const;
  platform::DisplayObject *view() const { return m_view; }

private:
  QPointer<platform::DisplayObject> m_view;
  std::array<QPointer<platform::TextField>, COLUMNS> m_fields;
  std::array<StepScroller *, COLUMNS> m_scrollers{};
};

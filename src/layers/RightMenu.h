#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class DateMenu;
class DisplayOptions;
namespace platform {
class Tween;
}

// The buttons at the right of the chart screen that open its pop-up panels:
// dates, layers, sun and moon, reports, and "Log catch", which asks for the
// catch log's form (logCatch). Choosing one closes the panels of the others. The report panel is the menu's own child,
// clipped by mcMask, and slides in from the right.
//
// The date menu and the layers panel are handed in; panels built elsewhere
// are attached with one call each by the chart screen's wiring:
//   menu->attachReportPanel(panel);
//   menu->attachSunMoon(sunMoon);
// Until then their buttons change looks and open an empty place.
//
// Ownership: one per chart screen, in the chart screen root. The
// report panel, once attached, is the menu's child; the date menu, the
// layers panel and the sun and moon panel are only pointed at (the first two
// live as long as the menu, in the same root).
class RightMenu : public platform::DisplayObject {
  Q_OBJECT
public:
  static constexpr qreal X = 412;
  static constexpr qreal Y = -41;
  static constexpr qreal REPORT_X = 29;
  static constexpr qreal REPORT_Y = 332;
  static constexpr int SLIDE_MS = 500;
  static inline const QStringList BUTTONS = {QStringLiteral("mcDateMenu"), QStringLiteral("mcLayers"),
                                             QStringLiteral("mcSunMoon"), QStringLiteral("mcReports"),
                                             QStringLiteral("mcLogCatch")};
  // Opens no panel of its own: its form is modal, so it keeps no selected look.
  static inline const QString LOG_CATCH = QStringLiteral("mcLogCatch");

  RightMenu(DateMenu &dates, DisplayOptions &layers, platform::DisplayObject *parent = nullptr);

  void resetSelected();
  void hideAllPopup();
  void setHighestDepth();
  void choose(const QString &button);

  // The report panel: placed at its resting place, hidden, clipped by mcMask
  // and kept in front. Replaces the empty place.
  void attachReportPanel(platform::DisplayObject *panel);
  // The sun and moon panel: anything with showHide() and
  // onHideTweenCompleted().
  template <class Panel> void attachSunMoon(Panel *panel) {
    QPointer<Panel> p = panel;
    setSunMoonCalls(
        [p] {
          if (p)
            p->showHide();
        },
        [p] {
          if (p)
            p->onHideTweenCompleted();
        });
  }
  void setSunMoonCalls(std::function<void()> showHide, std::function<void()> hideNow);

  // The date menu's copy pass, quietly under the dates button: "n/N" while
  // it runs, nothing once it is done.
  void showStorageProgress(int done, int total, bool running);

  QString selected() const { return m_selected; }
  platform::DisplayObject *button(const QString &name) const { return childByName(name); }
  // The left edge of the menu's column in its parent's coordinates: what
  // rests beside the menu ends there.
  qreal leftEdge() const { return x() + ownContentRect().left() * scaleX(); }
  platform::DisplayObject *reportPanel() const { return m_report; }
  bool reportBusy() const { return m_reportBusy; }

signals:
  // "Log catch" was chosen; every panel of the menu is closed.
  void logCatch();

private:
  void closeOthers(const QString &button);
  void toggleReportPanel();
  void hideReportPanelNow();
  // The open report list lies over every panel (a report view open beside
  // the menu included); closed, the menu goes back to its place.
  void liftForReports(bool on);
  qreal reportHiddenX() const;

  DateMenu &m_dates;
  DisplayOptions &m_layers;
  QString m_selected;
  QPointer<platform::DisplayObject> m_report;
  platform::DisplayObject *m_reportClip = nullptr;
  QPointer<platform::Tween> m_reportTween;
  bool m_reportBusy = false;
  int m_restIndex = -1;
  std::function<void()> m_sunMoonShowHide;
  std::function<void()> m_sunMoonHide;
};

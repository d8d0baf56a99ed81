#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>

class WelCome;

// The right menu's list of report entries. Each shown entry opens one view
// of the welcome panel (tide graph, buoy report, hot-bite report, written
// reports); choosing an entry while the panel is open closes it.
//
// Its layout lies left of and above its origin: resting at (29, 332) in the
// right menu, whose origin is the screen's top edge at x 409, it shows to the
// left of the menu's buttons with its bottom at screen y 300, above the layer
// loading bar; slid its own width to the right it lies behind the buttons,
// out of the menu's clip.
//
// Ownership: the chart-screen assembly makes it with the welcome panel whose
// views it opens and attaches it to the right menu, whose display child it
// is and which slides it.
class ReportPanel : public platform::DisplayObject {
  Q_OBJECT
public:
  static constexpr qreal START_X = 29;
  static constexpr qreal START_Y = 332;

  explicit ReportPanel(WelCome &welcome, platform::DisplayObject *parent = nullptr);

  // The show-report step for one of the entry buttons.
  void showReport(platform::DisplayObject *button);
  void resetAll();
  void selectAnimationReportPanel();

  platform::DisplayObject *button(const QString &name) const { return childByName(name); }
  platform::DisplayObject *selectedEntry() const { return m_selected; }

signals:
  // The right menu closes all its pop-ups, this panel included.
  void hideAllPopup();
  void startAnimation();
  void loadHelp();

private:
  void onEntryTapped_TEH(const platform::PointerEvent &event);

  QPointer<platform::DisplayObject> m_selected;
  QPointer<WelCome> m_welcome; // a panel of the same chart screen
};

#include "ReportPanel.h"

#include "WelCome.h"
#include "WrittenReports.h"

#include "shell/Tap.h"

#include "platform/Assets.h"

using platform::DisplayObject;

namespace {
// The entries that are shown and answer taps, in the layout's order.
const char *const SHOWN_ENTRIES[] = {"mcTideDataButton", "mcBuoyDataButton", "mcHotBiteReportsButton",
                                     "mcWrittenButton"};
const char *const HIDDEN_ENTRIES[] = {"mcRoutePlanningButton", "mcHelpButton", "mcAnimationtButton"};
constexpr int ANIMATION_SELECTED_LOOK = 3;
} // namespace

ReportPanel::ReportPanel(WelCome &welcome, DisplayObject *parent) : DisplayObject(parent), m_welcome(&welcome) {
  setName(QStringLiteral("ReportPanel"));
  platform::Assets::build(this, QStringLiteral("ReportPanelBG"));
  setPos(START_X, START_Y);
  for (const char *name : SHOWN_ENTRIES) {
    DisplayObject *b = childByName(QString::fromLatin1(name));
    if (!b)
      continue;
    b->gotoAndStop(1);
    b->setButtonMode(true);
    b->setMouseChildren(false);
    shell::onTap(b, this, &ReportPanel::onEntryTapped_TEH);
  }
  for (const char *name : HIDDEN_ENTRIES)
    if (DisplayObject *b = childByName(QString::fromLatin1(name))) {
      b->gotoAndStop(1);
      b->hide();
    }
}

void ReportPanel::onEntryTapped_TEH(const platform::PointerEvent &event) {
  if (event.currentTarget)
    showReport(event.currentTarget);
}

void ReportPanel::showReport(DisplayObject *button) {
  if (!button)
    return;
  if (m_selected)
    m_selected->gotoAndStop(1);
  emit hideAllPopup();
  WelCome *panel = m_welcome;
  panel->hideAll();
  m_selected = button;
  const QString name = button->name();
  if (name == u"mcTideDataButton")
    panel->ChartContainer()->show();
  else if (name == u"mcWrittenButton")
    panel->WrittenContainer()->show();
  else if (name == u"mcBuoyDataButton")
    panel->BuoyContainer()->show();
  else if (name == u"mcHotBiteReportsButton")
    panel->HoteBiteContainer()->show();
  else if (name == u"mcRoutePlanningButton")
    panel->RoutePlaningContainer()->show();
  else if (name == u"mcAnimationtButton") {
    panel->AnimationContainer()->show();
    emit startAnimation();
  } else if (name == u"mcHelpButton") {
    panel->HelpContainer()->show();
    emit loadHelp();
  }
  panel->show();
}

void ReportPanel::resetAll() {
  m_selected = nullptr;
  if (DisplayObject *b = button(QStringLiteral("mcAnimationtButton")))
    b->gotoAndStop(1);
}

void ReportPanel::selectAnimationReportPanel() {
  m_welcome->hideAll();
  DisplayObject *b = button(QStringLiteral("mcAnimationtButton"));
  if (b)
    b->gotoAndStop(ANIMATION_SELECTED_LOOK);
  m_selected = b;
  m_welcome->AnimationContainer()->show();
  emit startAnimation();
}

#include "RightMenu.h"

#include "DateMenu.h"
#include "DisplayOptions.h"

#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/TextField.h"
#include "platform/Tween.h"

#include <algorithm>

using platform::DisplayObject;

namespace {
constexpr int NORMAL_LOOK = 1;
constexpr int SELECTED_LOOK = 2;
} // namespace

RightMenu::RightMenu(DateMenu &dates, DisplayOptions &layers, DisplayObject *parent) :
    DisplayObject(parent), m_dates(dates), m_layers(layers) {
  platform::Assets::build(this, QStringLiteral("RightMenuBG"));
  setName(QStringLiteral("RightMenu"));
  setPos(X, Y);
  // The report panel slides under a clip that stays in place.
  m_reportClip = new DisplayObject(this);
  m_reportClip->setName(QStringLiteral("ReportClip"));
  if (DisplayObject *mask = childByName(QStringLiteral("mcMask"))) {
    m_reportClip->setMaskRect(mask->getBounds(this));
    mask->setMouseEnabled(false);
    mask->hide();
  }
  for (const QString &name : BUTTONS) {
    DisplayObject *b = button(name);
    if (!b)
      continue;
    b->gotoAndStop(NORMAL_LOOK);
    b->setButtonMode(true);
    b->setMouseChildren(false);
    auto chosen = [this, name] { choose(name); };
    shell::onTap(b, this, chosen);
  }
  // Closing either panel clears its button, even while a slide runs.
  connect(&m_dates, &DateMenu::dismissed, this, &RightMenu::resetSelected);
  connect(&m_layers, &DisplayOptions::closing, this, &RightMenu::resetSelected);
  // An empty place until the report panel is attached.
  auto *place = new DisplayObject;
  place->setName(QStringLiteral("ReportPanel"));
  attachReportPanel(place);
}

void RightMenu::setSunMoonCalls(std::function<void()> showHide, std::function<void()> hideNow) {
  m_sunMoonShowHide = std::move(showHide);
  m_sunMoonHide = std::move(hideNow);
}

void RightMenu::attachReportPanel(DisplayObject *panel) {
  if (!panel)
    return;
  if (m_report && m_report != panel)
    m_report->removeFromParentAndDelete();
  m_report = panel;
  m_reportClip->addChild(panel);
  raiseToTop(m_reportClip);
  panel->setPos(REPORT_X, REPORT_Y);
  hideReportPanelNow();
}

qreal RightMenu::reportHiddenX() const { return REPORT_X + (m_report ? m_report->width() : 0); }

void RightMenu::showStorageProgress(int done, int total, bool running) {
  if (auto *field = child<platform::TextField>(QStringLiteral("txtStore")))
    field->setText(running ? QString::number(done) + u'/' + QString::number(total) : QString());
}

void RightMenu::resetSelected() {
  if (DisplayObject *b = button(m_selected))
    b->gotoAndStop(NORMAL_LOOK);
  m_selected.clear();
}

void RightMenu::choose(const QString &name) {
  DisplayObject *b = button(name);
  if (!b)
    return;
  if (name == LOG_CATCH) {
    hideAllPopup();
    emit logCatch();
    return;
  }
  if (m_selected != name)
    resetSelected();
  m_selected = name;
  b->gotoAndStop(b->currentFrame() == NORMAL_LOOK ? SELECTED_LOOK : NORMAL_LOOK);
  closeOthers(name);
  if (name == u"mcDateMenu") {
    m_dates.show();
  } else if (name == u"mcLayers") {
    m_layers.show();
  } else if (name == u"mcSunMoon") {
    if (m_sunMoonShowHide)
      m_sunMoonShowHide();
  } else {
    toggleReportPanel();
  }
}

void RightMenu::closeOthers(const QString &name) {
  if (name != u"mcDateMenu")
    m_dates.hide();
  if (name != u"mcLayers")
    m_layers.onHideOnTweenCompleted();
  if (name != u"mcSunMoon" && m_sunMoonHide)
    m_sunMoonHide();
  if (name != u"mcReports")
    hideReportPanelNow();
}

void RightMenu::hideAllPopup() {
  resetSelected();
  closeOthers(QString());
}

void RightMenu::setHighestDepth() {
  if (DisplayObject *p = parentObject())
    p->raiseToTop(this);
}

void RightMenu::hideReportPanelNow() {
  if (!m_report)
    return;
  if (m_reportTween)
    m_reportTween->stop();
  m_reportBusy = false;
  m_report->setX(reportHiddenX());
  m_report->hide();
  liftForReports(false);
}

void RightMenu::liftForReports(bool on) {
  DisplayObject *parent = parentObject();
  if (!parent || on == (m_restIndex >= 0))
    return;
  if (on) {
    m_restIndex = parent->childIndex(this);
    parent->raiseToTop(this);
  } else {
    parent->setChildIndex(this, std::min(m_restIndex, parent->numChildren() - 1));
    m_restIndex = -1;
  }
}

void RightMenu::toggleReportPanel() {
  if (m_reportBusy || !m_report)
    return;
  raiseToTop(m_reportClip);
  m_reportBusy = true;
  const bool opening = !m_report->visibleFlag();
  const qreal from = opening ? reportHiddenX() : m_report->x();
  const qreal to = opening ? REPORT_X : reportHiddenX();
  m_report->show();
  if (opening)
    liftForReports(true);
  m_reportTween = platform::Tween::animate(m_report, platform::Tween::X, from, to, SLIDE_MS);
  QPointer<DisplayObject> panel = m_report;
  connect(m_reportTween, &platform::Tween::finished, this, [this, panel, opening] {
    if (panel && !opening) {
      panel->hide();
      liftForReports(false);
    }
    m_reportBusy = false;
  });
}

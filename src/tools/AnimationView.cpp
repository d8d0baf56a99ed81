#include "AnimationView.h"

#include "AnimationPlayer.h"

#include "chart/MapAreaVO.h"

#include "shell/Global.h"
#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/Stage.h"
#include "platform/TextField.h"

#include <algorithm>

using platform::DisplayObject;
using platform::PointerEvent;
using platform::TextField;

namespace {
// Under the chart's middle, clear of the zoom buttons and the layer list.
constexpr QPointF PANEL_POS{88, 164};
constexpr int DAYS[] = {1, 3, 5, 7};
} // namespace

AnimationView::AnimationView(MapArea &map, Common &common, AnimationDataRequest &request, DisplayObject *parent) :
    DisplayObject(parent) {
  platform::Assets::build(this, QStringLiteral("AnimationBG"));
  setName(QStringLiteral("Animation"));
  setPos(PANEL_POS);
  hide();
  for (const char *name : {"mcPlay", "mcPause", "mcStep", "mcExit", "chk1", "chk3", "chk5", "chk7"})
    if (DisplayObject *b = childByName(QString::fromLatin1(name))) {
      b->setButtonMode(true);
      b->setMouseChildren(false);
    }
  for (int days : DAYS)
    if (DisplayObject *box = childByName(QStringLiteral("chk%1").arg(days)))
      shell::onTap(box, this, [this, days] { chooseDays(days); });
  shell::onTap(childByName(QStringLiteral("mcPlay")), this, [this] {
    if (m_player)
      m_player->play();
  });
  shell::onTap(childByName(QStringLiteral("mcPause")), this, [this] {
    if (m_player)
      m_player->pause();
  });
  shell::onTap(childByName(QStringLiteral("mcExit")), this, [this] { deactivate(); });
  shell::onTap(childByName(QStringLiteral("mcStep")), this, [this] {
    if (!m_player)
      return;
    m_player->pause();
    m_player->step();
  });
  wireKnob(Bar::Speed);
  wireKnob(Bar::Position);
  // The loading panel is display only.
  if (DisplayObject *loading = childByName(QStringLiteral("mcLoading")))
    loading->setMouseChildren(false);
  m_player = new AnimationPlayer(map, common, request, childByName(QStringLiteral("mcLoading")), this);
  connect(m_player, &AnimationPlayer::changed, this, &AnimationView::refresh);
  refresh();
}

AnimationView::~AnimationView() {
  for (const auto &c : m_drag)
    disconnect(c);
}

DisplayObject *AnimationView::part(Bar bar, const char *name) const {
  DisplayObject *clip = childByName(bar == Bar::Speed ? QStringLiteral("mcSpeed") : QStringLiteral("mcPosition"));
  return clip ? clip->childByName(QString::fromLatin1(name)) : nullptr;
}

void AnimationView::wireKnob(Bar bar) {
  // The whole position bar takes the finger (its knob jumps there); the
  // speed bar only by its knob.
  DisplayObject *knob = bar == Bar::Position ? childByName(QStringLiteral("mcPosition")) : part(bar, "mcSlider");
  if (!knob)
    return;
  knob->setButtonMode(true);
  knob->setMouseChildren(false);
  connect(knob, &DisplayObject::touchBegin, this, [this, bar](const PointerEvent &e) {
    if (Global::isMobileMode())
      grabKnob(bar, e);
  });
  connect(knob, &DisplayObject::mouseDown, this, [this, bar](const PointerEvent &e) {
    if (!Global::isMobileMode())
      grabKnob(bar, e);
  });
}

void AnimationView::activate() {
  show();
  if (DisplayObject *root = parentObject())
    root->raiseToTop(this);
  if (m_player)
    m_player->startAnimation();
  refresh();
}

void AnimationView::deactivate() {
  if (!isVisible())
    return;
  if (m_player)
    m_player->exit();
  hide();
}

void AnimationView::chooseDays(int days) {
  if (m_player)
    m_player->setDays(days);
  refresh();
}

void AnimationView::refresh() {
  const int days = m_player ? m_player->days() : 1;
  for (int d : DAYS)
    if (DisplayObject *box = childByName(QStringLiteral("chk%1").arg(d)))
      box->gotoAndStop(d == days ? 2 : 1);
  const bool playing = m_player && m_player->playing();
  if (DisplayObject *b = childByName(QStringLiteral("mcPlay")))
    b->setVisibleFlag(!playing);
  if (DisplayObject *b = childByName(QStringLiteral("mcPause")))
    b->setVisibleFlag(playing);
  if (auto *t = child<TextField>(QStringLiteral("txtSec")))
    t->setText(m_player ? m_player->secondsText() : QStringLiteral("0.25"));
  DisplayObject *loading = childByName(QStringLiteral("mcLoading"));
  if (loading) {
    // Shown while loading and after a failed or empty reply, with its texts.
    const bool show =
        m_player && (m_player->loading() || (m_player->frameCount() == 0 && !m_player->infoText().isEmpty()));
    loading->setVisibleFlag(show);
    if (auto *t = loading->child<TextField>(QStringLiteral("txtInfo")))
      t->setText(m_player ? m_player->infoText() : QString());
    if (auto *t = loading->child<TextField>(QStringLiteral("txtPercent")))
      t->setText(m_player ? m_player->percentText() : QString());
    DisplayObject *track = loading->childByName(QStringLiteral("mcTrack"));
    if (DisplayObject *fill = loading->childByName(QStringLiteral("mcProgress")); fill && track)
      fill->setWidth(std::max<qreal>(1, track->width() * (m_player ? m_player->loadFraction() : 0)));
  }
  const double fraction = m_player ? m_player->barFraction() : 0.0;
  if (DisplayObject *fill = part(Bar::Position, "mcProgress"))
    fill->setScaleX(std::max(0.001, fraction));
  // The position knob is drawn about its middle, which sits at the fill's end.
  if (DisplayObject *knob = part(Bar::Position, "mcSlider"))
    if (DisplayObject *track = part(Bar::Position, "mcTrack"))
      knob->setX(track->x() + fraction * track->width());
  if (auto *t = child<TextField>(QStringLiteral("txtFrame")))
    t->setText(m_player ? m_player->frameText() : QString());
  if (auto *t = child<TextField>(QStringLiteral("txtFrameDate")))
    t->setText(m_player ? m_player->shownDateText() : QString());
}

void AnimationView::grabKnob(Bar bar, const PointerEvent &event) {
  DisplayObject *knob = part(bar, "mcSlider");
  if (!knob || !m_player || m_knobTouch != -2)
    return;
  if (bar == Bar::Position && (m_player->frameCount() == 0 || m_player->loading()))
    return;
  m_held = bar;
  m_knobTouch = event.touchId;
  m_grabOffset = bar == Bar::Position ? 0 : knob->parentObject()->mapFromScene(event.stagePos).x() - knob->x();
  platform::Stage *stage = platform::Stage::instance();
  if (!stage)
    return;
  auto move = [this](const PointerEvent &e) {
    if (e.touchId == m_knobTouch)
      dragKnob(e.stagePos, false);
  };
  if (Global::isMobileMode()) {
    m_drag.push_back(connect(stage, &platform::Stage::stageTouchMove, this, move));
    m_drag.push_back(connect(stage, &platform::Stage::stageTouchEnd, this, &AnimationView::releaseKnob));
  } else {
    m_drag.push_back(connect(stage, &platform::Stage::stageMouseMove, this, move));
    m_drag.push_back(connect(stage, &platform::Stage::stageMouseUp, this, &AnimationView::releaseKnob));
  }
  event.stopPropagation();
  if (bar == Bar::Position)
    dragKnob(event.stagePos, false);
}

void AnimationView::releaseKnob(const PointerEvent &event) {
  if (event.touchId != m_knobTouch)
    return;
  for (const auto &c : m_drag)
    disconnect(c);
  m_drag.clear();
  m_knobTouch = -2;
  dragKnob(event.stagePos, true);
}

void AnimationView::dragKnob(const QPointF &stagePos, bool released) {
  DisplayObject *knob = part(m_held, "mcSlider");
  DisplayObject *track = part(m_held, "mcTrack");
  if (!knob || !track || !m_player)
    return;
  const qreal trackWidth = track->width(), knobWidth = knob->width();
  const qreal x = knob->parentObject()->mapFromScene(stagePos).x() - m_grabOffset;
  if (m_held == Bar::Position) {
    // The knob's middle runs the whole track.
    const qreal along = std::clamp(x - track->x(), 0.0, trackWidth);
    knob->setX(track->x() + along);
    m_player->moveBar(trackWidth > 0 ? along / trackWidth : 0);
  } else {
    const qreal along = std::clamp(x - track->x(), 0.0, std::max(0.0, trackWidth - knobWidth));
    knob->setX(track->x() + along);
    m_player->moveSpeedKnob(along, trackWidth, knobWidth, released);
  }
  refresh();
}

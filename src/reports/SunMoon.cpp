#include "SunMoon.h"

#include "MoonPhase.h"

#include "shell/DebugWindow.h"
#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/DocNumber.h"
#include "platform/TextField.h"
#include "platform/Tween.h"

using platform::DisplayObject;
using platform::TextField;
using platform::Tween;

namespace {
const char *const TEXTS[] = {"txtDate", "txtSunrise", "txtSunset", "txtPhases", "txtPercent"};
} // namespace

SunMoon::SunMoon(DisplayObject *parent) : DisplayObject(parent) {
  setName(QStringLiteral("SunMoon"));
  platform::Assets::build(this, QStringLiteral("SunMoonBG"));
  m_moon = childByName(QStringLiteral("mcMoon"));
  if (m_moon) {
    m_moon->setMouseEnabled(false);
    m_moon->gotoAndStop(23);
  }
  for (const char *name : TEXTS)
    if (TextField *f = field(name))
      f->setMouseEnabled(false);
  if (DisplayObject *button = childByName(QStringLiteral("btnClose"))) {
    button->setMouseChildren(false);
    button->setButtonMode(true);
    shell::onTap(button, this, [this] { onCloseClick_TEH(); });
  }
  // The layout is drawn about its centre, so it scales about it; at full
  // size its left edge is at LEFT and its top at TOP.
  QRectF full = contentBounds();
  setPos(LEFT - full.left(), TOP - full.top());
  setScaleXY(HIDDEN_SCALE);
  hide();
}

SunMoon::~SunMoon() = default;

TextField *SunMoon::field(const char *name) const { return child<TextField>(QString::fromLatin1(name)); }

int SunMoon::moonPicture() const { return m_moon ? m_moon->currentFrame() : 0; }

void SunMoon::update(const QDomElement &section) {
  auto text = [&section](const char *name) { return section.firstChildElement(QString::fromLatin1(name)).text(); };
  auto set = [this](const char *name, const QString &value) {
    if (TextField *f = field(name))
      f->setText(value);
  };
  m_day = DayLight::read(section);
  set("txtDate", text("date"));
  set("txtSunrise", u"Sunrise: " + text("sunrise"));
  set("txtSunset", u"Sunset: " + text("sunset"));
  set("txtPhases", text("label1"));
  set("txtPercent", text("label2"));
  for (const char *name : {"beforepercent", "currentpercent"}) {
    const platform::DocNumber n = platform::DocNumber::read(text(name), platform::numbers::Percent);
    if (n.fault() == platform::DocNumber::Fault::NotFinite || n.fault() == platform::DocNumber::Fault::OutOfRange)
      DebugWindow::write(u"\nSunMoon::update::" + QString::fromLatin1(name) + u" counts as 0: " + n.problem());
  }
  MoonPhase phase =
      MoonPhase::of(MoonPhase::percent(text("beforepercent")), MoonPhase::percent(text("currentpercent")));
  set("txtPhases", phase.name);
  if (m_moon)
    m_moon->gotoAndStop(phase.picture);
}

void SunMoon::showHide() {
  if (m_busy)
    return;
  if (visibleFlag())
    close();
  else
    open();
}

void SunMoon::open() {
  show();
  if (DisplayObject *p = parentObject())
    p->raiseToTop(this);
  animateTo(HIDDEN_SCALE, 1, false);
}

void SunMoon::close() {
  hide();
  animateTo(scaleX(), HIDDEN_SCALE, true);
}

void SunMoon::animateTo(qreal from, qreal to, bool closing) {
  stopTween();
  m_busy = true;
  m_tween = new Tween(
      this, [this](qreal s) { setScaleXY(s); }, from, to, ANIMATION_MS);
  m_tween->setDeleteWhenDone(true);
  connect(m_tween, &Tween::finished, this, [this, closing] {
    m_busy = false;
    if (closing)
      hide();
  });
  m_tween->start();
}

void SunMoon::stopTween() {
  if (m_tween)
    m_tween->stop();
  m_tween = nullptr;
}

void SunMoon::onHideTweenCompleted() {
  stopTween();
  m_busy = false;
  hide();
  setScaleXY(HIDDEN_SCALE);
}

void SunMoon::onCloseClick_TEH() {
  emit closeTapped();
  close();
}

void SunMoon::printSunMoonPhase(DisplayObject *target) const {
  if (!target)
    return;
  for (const char *name : TEXTS) {
    TextField *from = field(name);
    auto *to = target->child<TextField>(QString::fromLatin1(name));
    if (from && to)
      to->setText(from->text());
  }
  if (DisplayObject *moon = target->childByName(QStringLiteral("mcMoon")))
    moon->gotoAndStop(moonPicture());
}

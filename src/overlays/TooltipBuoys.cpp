#include "TooltipBuoys.h"

#include "BuoysVO.h"

#include "shell/Events.h"
#include "shell/Tap.h"

#include "platform/Assets.h"

namespace {
TooltipCard::Look look(const TooltipCard::Args &a) {
  // (width - 30) x (height - 70), centred horizontally, 20 above the centre.
  const qreal w = a.width - 30, h = a.height - 70;
  return {QRectF((a.width - w) / 2, (a.height - h) / 2 - 20, w, h), platform::TextFormat::Center, 0x720000};
}
} // namespace

TooltipBuoys::TooltipBuoys(const Args &args, platform::DisplayObject *button) : TooltipCard(args, button, look(args)) {
  setName(QStringLiteral("TooltipBuoys"));
  m_toggle = platform::Assets::create(QStringLiteral("ShowBuoysIcon"), card());
  m_toggle->setMouseChildren(false);
  m_toggle->setButtonMode(true);
  m_toggle->setPos(10, args.height - m_toggle->height() - 10);
  BuoysVO *vo = record();
  m_toggle->gotoAndStop(vo && vo->Checked ? 2 : 1);
  shell::onTap(m_toggle, this, &TooltipBuoys::onToggle_TEH);
}

BuoysVO *TooltipBuoys::record() const { return item() ? qobject_cast<BuoysVO *>(item()->parentObject()) : nullptr; }

void TooltipBuoys::showBuoysIcon(bool visible) { m_toggle->setVisibleFlag(visible); }

bool TooltipBuoys::isBuoysChecked() const { return m_toggle->currentFrame() == 2; }

void TooltipBuoys::onToggle_TEH() {
  m_toggle->gotoAndStop(m_toggle->currentFrame() == 2 ? 1 : 2);
  if (BuoysVO *vo = record())
    Events::dispatch(this, UIEvent(UIEvent::BUOYS_SELECTION, nullptr, QVariant::fromValue<QObject *>(vo)));
}

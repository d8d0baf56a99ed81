#include "TooltipCard.h"

#include "shell/CssStyle.h"
#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/Tween.h"

using platform::BitmapFilter;
using platform::DisplayObject;

TooltipCard::TooltipCard(const Args &args, DisplayObject *item, const Look &look) : m_args(args), m_item(item) {
  m_backdrop = new DisplayObject(this);
  m_backdrop->setName(QStringLiteral("backdrop"));
  m_backdrop->graphics().beginFill(0x333333, 0.4);
  m_backdrop->graphics().drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  m_backdrop->graphics().endFill();
  m_backdrop->setMouseEnabled(false);

  m_card = new DisplayObject(this);
  m_card->setName(QStringLiteral("card"));
  m_card->setPos((SCREEN_WIDTH - args.width) / 2.0, (SCREEN_HEIGHT - args.height) / 2.0);

  m_shape = new DisplayObject(m_card);
  m_shape->setName(QStringLiteral("shape"));
  m_shape->graphics().beginFill(args.fill, args.opacity);
  m_shape->graphics().drawRoundRect(0, 0, args.width, args.height, args.radius, args.radius);
  m_shape->graphics().endFill();
  m_shape->setFilters({BitmapFilter::glow(look.glowColor, 1, 4, 4, 300, 2, true),
                       BitmapFilter::dropShadow(2, 45, 0x000000, 0.5, 5, 5, 5, 1)});

  m_text = new platform::TextField(m_card);
  m_text->setName(QStringLiteral("txtTooltip"));
  m_text->setMultiline(true);
  m_text->setWordWrap(true);
  m_text->setSelectable(false);
  platform::TextFormat format;
  format.font = QStringLiteral("Arial");
  format.size = 13;
  format.color = 0x000000;
  format.align = look.align;
  m_text->setDefaultTextFormat(format);
  if (CssStyle::inst && CssStyle::inst->sheet())
    m_text->setStyleSheet(CssStyle::inst->sheet()->css());
  m_text->setFieldSize(look.textBox.width(), look.textBox.height());
  m_text->setPos(look.textBox.topLeft());
  m_text->setHtmlText(args.text);

  m_close = platform::Assets::create(QStringLiteral("CloseBuoyToolTip"), m_card);
  m_close->setMouseChildren(false);
  m_close->setButtonMode(true);
  m_close->setPos(args.width - m_close->width() / 2 - 10, -m_close->height() / 2 + 10);
  shell::onTap(m_close, this, [this] { close(); });

  // The card fades in; the backdrop is there at once.
  m_card->setAlpha(0);
  auto *fade = new platform::Tween(
      m_card, [this](qreal a) { m_card->setAlpha(a); }, 0, 1, FADE_MS, QEasingCurve::OutQuint);
  fade->setDeleteWhenDone(true);
  fade->start();
}

void TooltipCard::close() {
  emit closed();
  m_item = nullptr;
  if (DisplayObject *holder = parentObject())
    holder->removeFromParentAndDelete();
  else
    removeFromParentAndDelete();
}

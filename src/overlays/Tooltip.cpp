#include "Tooltip.h"

namespace {
TooltipCard::Look look(const TooltipCard::Args &a) {
  // (width - 20) x (height - 70), centred.
  const qreal w = a.width - 20, h = a.height - 70;
  return {QRectF((a.width - w) / 2, (a.height - h) / 2, w, h), platform::TextFormat::Justify, 0x720000};
}
} // namespace

Tooltip::Tooltip(const Args &args, platform::DisplayObject *item) : TooltipCard(args, item, look(args)) {
  setName(QStringLiteral("Tooltip"));
}

#include "TooltipInitializer.h"

#include "Tooltip.h"

TooltipInitializer::TooltipInitializer(platform::DisplayObject *item, const QString &text) :
    m_item(item), m_text(text) {
  setName(QStringLiteral("TooltipInitializer"));
  connect(this, &DisplayObject::addedToStage, this, &TooltipInitializer::onAddedToStage_EH);
}

void TooltipInitializer::onAddedToStage_EH() {
  if (m_tooltip)
    return;
  TooltipCard::Args args;
  args.text = m_text;
  m_tooltip = new Tooltip(args, m_item);
  addChild(m_tooltip);
  m_tooltip->setPos(0, (TooltipCard::SCREEN_HEIGHT - m_tooltip->height()) / 2);
  m_tooltip->show();
}

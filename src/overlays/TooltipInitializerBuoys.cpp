#include "TooltipInitializerBuoys.h"

#include "TooltipBuoys.h"

#include "BuoysLocation.h"
#include "BuoysVO.h"

TooltipInitializerBuoys::TooltipInitializerBuoys(platform::DisplayObject *button, const QString &text) :
    m_button(button), m_text(text) {
  setName(QStringLiteral("TooltipInitializerBuoys"));
  connect(this, &DisplayObject::addedToStage, this, &TooltipInitializerBuoys::onAddedToStage_EH);
}

void TooltipInitializerBuoys::onAddedToStage_EH() {
  if (m_tooltip)
    return;
  TooltipCard::Args args;
  args.text = m_text;
  m_tooltip = new TooltipBuoys(args, m_button);
  addChild(m_tooltip);
  m_tooltip->setPos(0, (TooltipCard::SCREEN_HEIGHT - m_tooltip->height()) / 2);
  const BuoysVO *vo = m_tooltip->record();
  const int counter = BuoysLocation::inst ? BuoysLocation::inst->Counter : 0;
  m_tooltip->showBuoysIcon(!(counter >= BuoysLocation::SLOTS && !(vo && vo->Checked)));
  m_tooltip->show();
}

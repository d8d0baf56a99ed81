#include "TooltipInitializerBuoys.h"

#include "TooltipBuoys.h"

#include "BuoysVO.h"

TooltipInitializerBuoys::TooltipInitializerBuoys(platform::DisplayObject *button, const QString &text,
                                                 bool reportFull) :
    m_button(button),
    m_text(text), m_reportFull(reportFull) {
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
  m_tooltip->showBuoysIcon(!(m_reportFull && !(vo && vo->Checked)));
  m_tooltip->show();
}

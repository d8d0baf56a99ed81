#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>

#include "TooltipBuoys.h"

// The holder of a buoy card, as TooltipInitializer; it also hides the
// card's toggle when the report is full (reportFull) and the buoy is not in it.
class TooltipInitializerBuoys : public platform::DisplayObject {
  Q_OBJECT
public:
  TooltipInitializerBuoys(platform::DisplayObject *button, const QString &text, bool reportFull = false);
  TooltipBuoys *tooltip() const { return m_tooltip; }

private:
  void onAddedToStage_EH();
  QPointer<platform::DisplayObject> m_button;
  QString m_text;
  bool m_reportFull = false;
  QPointer<TooltipBuoys> m_tooltip;
};

#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>

#include "Tooltip.h"

// The holder of a hot-bite card: put on top of the screen by the overlay,
// it makes its card when it is attached. The card removes the holder when
// it closes.
class TooltipInitializer : public platform::DisplayObject {
  Q_OBJECT
public:
  TooltipInitializer(platform::DisplayObject *item, const QString &text);
  Tooltip *tooltip() const { return m_tooltip; }

private:
  void onAddedToStage_EH();
  QPointer<platform::DisplayObject> m_item;
  QString m_text;
  QPointer<Tooltip> m_tooltip;
};

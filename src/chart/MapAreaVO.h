#pragma once

#include "platform/DisplayObject.h"

#include <QDomElement>
#include <QPointer>

class MyRadioButton;

// One layer of the map section: its texts as given by the document and the
// layer's image as its child.
//
// Ownership: the record lives in MainArea; Area and RadioButtonObject belong
// to their own containers and are only pointed at.
class MapAreaVO : public platform::DisplayObject {
  Q_OBJECT
public:
  explicit MapAreaVO(const QDomElement &layer = QDomElement(), platform::DisplayObject *parent = nullptr);

  QString Id, Name, Title, Active, RadiButton, Min, Max, Selected, Path, Type, GridColor;
  QPointer<platform::DisplayObject> Area;
  QPointer<MyRadioButton> RadioButtonObject;

  // The element as it stood, for the diagnostic line.
  QString elementText() const { return m_elementText; }

private:
  QString m_elementText;
};

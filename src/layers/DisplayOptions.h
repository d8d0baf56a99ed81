#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>

// The layers panel as far as the chart needs it: the list container the
// layer buttons go into. The sliding panel around it is built later.
class DisplayOptions : public platform::DisplayObject {
  Q_OBJECT
public:
  static inline QPointer<DisplayOptions> inst;

  explicit DisplayOptions(platform::DisplayObject *parent = nullptr);

  platform::DisplayObject *Container() const { return m_container; }

private:
  platform::DisplayObject *m_container;
};

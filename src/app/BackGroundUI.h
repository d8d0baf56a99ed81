#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>

// The chart screen's root container.
class BackGroundUI : public platform::DisplayObject {
  Q_OBJECT
public:
  static inline QPointer<BackGroundUI> inst;

  explicit BackGroundUI(platform::DisplayObject *parent = nullptr);

private:
  bool m_filled = false;
};

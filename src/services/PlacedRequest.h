#pragma once

#include "platform/DisplayObject.h"

#include <QString>

// An invisible object that does its work once, when first placed in the
// tree: the base of the document requests and the image loaders. It takes
// no touches, so it never stands in the way of what lies below.
class PlacedRequest : public platform::DisplayObject {
  Q_OBJECT
protected:
  PlacedRequest(const QString &name, platform::DisplayObject *parent);

  // Called once, when first placed in the tree.
  virtual void begin() = 0;

private:
  bool m_started = false;
};

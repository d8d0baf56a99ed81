#include "PlacedRequest.h"

PlacedRequest::PlacedRequest(const QString &name, platform::DisplayObject *parent) : DisplayObject(parent) {
  setName(name);
  setMouseEnabled(false);
  setMouseChildren(false);
  connect(this, &DisplayObject::addedToStage, this, [this] {
    if (m_started)
      return;
    m_started = true;
    begin();
  });
}

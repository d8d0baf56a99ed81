#include "DisplayOptions.h"

DisplayOptions::DisplayOptions(platform::DisplayObject *parent) : DisplayObject(parent) {
  setName(QStringLiteral("DisplayOptions"));
  // Top-right corner of the chart window, clear of the readout and zoom.
  setPos(276, 6);
  m_container = new DisplayObject(this);
  m_container->setName(QStringLiteral("Container"));
}

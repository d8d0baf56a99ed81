/*
 * Reads the listed icons from the resources into LibraryMethod::inst, which must exist beforehand;
 * without it nothing is loaded and the count stays 0.
 */
#include "LoadLibrary.h"

#include "DebugWindow.h"
#include "LibraryMethod.h"

#include <QFile>

LoadLibrary::LoadLibrary() {
  if (!LibraryMethod::inst)
    return;
  for (const QString &name : ICON_NAMES) {
    QFile file(u":/icons/" + name + u".svg");
    if (!file.open(QIODevice::ReadOnly)) {
      DebugWindow::write(u"\nLoadLibrary::init::missing icon " + name);
      continue;
    }
    LibraryMethod::inst->addSvgUI(name, file.readAll());
    ++m_loaded;
  }
}

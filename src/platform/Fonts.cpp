/*
 * Registers ordered fallback lists with QFont, which turns to them only when the requested family
 * is not installed, so a real Verdana or Arial still wins.
 */
#include "Fonts.h"

#include <QFont>
#include <QStringList>

namespace platform {

void installFontSubstitutes() {
  QStringList verdana, arial;
  verdana << QStringLiteral("DejaVu Sans") << QStringLiteral("Bitstream Vera Sans");
  arial << QStringLiteral("Liberation Sans") << QStringLiteral("DejaVu Sans");
  QFont::insertSubstitutions(QStringLiteral("Verdana"), verdana);
  QFont::insertSubstitutions(QStringLiteral("Arial"), arial);
}

} // namespace platform

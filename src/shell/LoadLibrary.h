#pragma once

#include <QStringList>

// Puts the built-in icons into the icon library, in this order, at once.
class LoadLibrary {
public:
  static inline const QStringList ICON_NAMES = {
      QStringLiteral("YellowRound"),
      QStringLiteral("RedTriangle"),
      QStringLiteral("MarronDoubleRound"),
      QStringLiteral("LightGreenRound"),
      QStringLiteral("GreenTriangle"),
      QStringLiteral("GreenDiamond"),
      QStringLiteral("BlueSqure"),
      QStringLiteral("RedCircleLine"),
      QStringLiteral("Day1"),
      QStringLiteral("Day2"),
      QStringLiteral("Day3"),
      QStringLiteral("Day45"),
  };

  LoadLibrary();
  // How many icons went in (an icon missing from the resources is skipped).
  int loaded() const { return m_loaded; }

private:
  int m_loaded = 0;
};

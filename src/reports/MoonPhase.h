#pragma once

#include <QString>

// The moon's phase from its illuminated percentage on the day before (b) and
// on the day shown (c), both whole numbers: the phase name and the number of
// the moon picture (1 to 24) that shows it. Pictures 1 to 10 are the waxing
// moon by tens of percent, 22 down to 13 the waning moon, 23 the new moon and
// 24 the full moon; equal percentages count as waning.
struct MoonPhase {
  QString name;
  int picture = 0;

  static MoonPhase of(int before, int current);
  // A percentage text as the rule reads it: truncated toward zero; missing
  // or not a number counts as 0.
  static int percent(const QString &text);
};

#include "MoonPhase.h"

#include "platform/DocNumber.h"

#include <algorithm>
#include <cmath>

namespace {
// A tenth of the percentage, truncated toward zero.
int tens(int c) { return c * 10 / 100; }

struct PhaseRow {
  bool (*applies)(int b, int c);
  const char *name;
  int (*picture)(int c);
};

// The first row that applies wins.
const PhaseRow PHASES[] = {
    {[](int, int c) { return c == 0; }, "New Moon", [](int) { return 23; }},
    {[](int, int c) { return c == 100; }, "Full moon", [](int) { return 24; }},
    {[](int b, int c) { return b < c && c <= 49; }, "Waxing crescent", [](int c) { return tens(c) + 1; }},
    {[](int b, int c) { return b < c && c == 50; }, "First quarter", [](int) { return 6; }},
    {[](int b, int c) { return b < c && c > 50; }, "Waxing gibbous", [](int c) { return tens(c) + 1; }},
    {[](int b, int c) { return b >= c && c <= 49; }, "Waning crescent", [](int c) { return 22 - tens(c); }},
    {[](int b, int c) { return b >= c && c == 50; }, "Third quarter", [](int) { return 17; }},
    {[](int b, int c) { return b >= c && c > 50; }, "Waning gibbous", [](int c) { return 22 - tens(c); }},
};
} // namespace

MoonPhase MoonPhase::of(int before, int current) {
  for (const PhaseRow &row : PHASES)
    if (row.applies(before, current))
      return {QString::fromLatin1(row.name), row.picture(current)};
  return {}; // not reached: the last rows cover every c
}

int MoonPhase::percent(const QString &text) {
  // A missing, non-numeric or refused percentage counts as 0.
  return int(std::trunc(platform::DocNumber::read(text, platform::numbers::Percent).value()));
}

#pragma once

#include <fishchart/tides/Constituent.h>

namespace fishchart::tides {

// A constituent's terms for one calendar year, as official tables give them:
// the equilibrium argument V0 at the year's first moment (00:00 UTC, 1 January)
// plus the nodal phase u, and the node factor f, both taken at the middle of
// the year and held for all of it.
struct YearTerms {
  double v0u = 0; // degrees, 0 to 360
  double f = 1;

  static YearTerms of(const Constituent &c, int year);
  static QDateTime yearStart(int year);
};

} // namespace fishchart::tides

#pragma once

#include <QString>
#include <QTimeZone>

#include <vector>

namespace fishchart::tides {

// A tide station's harmonic constants, in feet above its chart datum (MLLW).
struct Station {
  struct Term {
    QString name;
    double amplitudeFt = 0;
    double phaseDeg = 0; // Greenwich epoch (kappa'), against UTC
  };
  QString id;
  QString name;
  QTimeZone zone;    // local time, with daylight saving
  double meanFt = 0; // Z0: mean sea level above the datum
  std::vector<Term> terms;
};

} // namespace fishchart::tides

#pragma once

#include <QString>

namespace fishchart::service {

// A position as the documents write it, to the second: hemisphere letter,
// whole degrees, minutes and seconds ("N.33.12.30", "W.117.05.00").
QString boundText(double degrees, bool latitude);
// Decimal degrees of a bound text, minutes and seconds optional ("N.32.30",
// "W.117.15.30"); west and south negative; NaN when it is not one.
double boundDegrees(const QString &text);

} // namespace fishchart::service

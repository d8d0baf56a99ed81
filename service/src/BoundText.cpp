#include "fishchart/service/BoundText.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace fishchart::service {

QString boundText(double degrees, bool latitude) {
  const QChar letter = latitude ? (degrees >= 0 ? u'N' : u'S') : (degrees >= 0 ? u'E' : u'W');
  const long total = std::lround(std::fabs(degrees) * 3600);
  return QStringLiteral("%1.%2.%3.%4")
      .arg(letter)
      .arg(total / 3600)
      .arg((total / 60) % 60, 2, 10, QChar(u'0'))
      .arg(total % 60, 2, 10, QChar(u'0'));
}

double boundDegrees(const QString &text) {
  const QStringList f = text.trimmed().split(u'.');
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (f.size() < 2 || f.size() > 4 || f[0].size() != 1 || !QStringLiteral("NSEW").contains(f[0]))
    return nan;
  double v = 0, scale = 1;
  for (qsizetype i = 1; i < f.size(); ++i) {
    bool ok = false;
    const int n = f[i].toInt(&ok);
    if (!ok || n < 0 || (i > 1 && n >= 60))
      return nan;
    v += n / scale;
    scale *= 60;
  }
  return f[0] == u"S" || f[0] == u"W" ? -v : v;
}

} // namespace fishchart::service

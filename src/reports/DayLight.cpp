#include "DayLight.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {
struct Zone {
  const char *name;
  int hours;
};
// The abbreviations the service writes, standard and daylight time.
const Zone ZONES[] = {
    {"UTC", 0},  {"GMT", 0},  {"AST", -4}, {"ADT", -3}, {"EST", -5},  {"EDT", -4},  {"CST", -6},  {"CDT", -5},
    {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7}, {"AKST", -9}, {"AKDT", -8}, {"HST", -10}, {"HDT", -9},
};
constexpr qint64 DAY_MS = 24LL * 60 * 60 * 1000;

// "UTC+01:00", "GMT-3": an offset written out.
bool writtenOffset(const QString &zone, int *minutes) {
  static const QRegularExpression re(QStringLiteral("^(?:UTC|GMT)([+-])(\\d{1,2})(?::?(\\d\\d))?$"));
  const QRegularExpressionMatch m = re.match(zone);
  if (!m.hasMatch())
    return false;
  const int value = m.captured(2).toInt() * 60 + m.captured(3).toInt();
  if (value > 14 * 60)
    return false;
  *minutes = m.captured(1) == u"-" ? -value : value;
  return true;
}
} // namespace

int DayLight::clockMinutes(const QString &text, int *offset, bool *known) {
  static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2}):(\\d\\d)\\s*([AaPp][Mm])?\\s*(\\S*)\\s*$"));
  const QRegularExpressionMatch m = re.match(text);
  *known = false;
  if (!m.hasMatch())
    return -1;
  int hours = m.captured(1).toInt();
  const int minutes = m.captured(2).toInt();
  const QString half = m.captured(3).toUpper();
  if (minutes > 59 || (half.isEmpty() ? hours > 23 : hours < 1 || hours > 12))
    return -1;
  if (!half.isEmpty())
    hours = hours % 12 + (half == u"PM" ? 12 : 0);
  const QString zone = m.captured(4).toUpper();
  for (const Zone &z : ZONES)
    if (zone == QLatin1StringView(z.name)) {
      *offset = z.hours * 60;
      *known = true;
    }
  if (!*known && writtenOffset(zone, offset))
    *known = true;
  return hours * 60 + minutes;
}

DayLight DayLight::read(const QDomElement &sunmoon) {
  DayLight d;
  int offset = 0;
  bool riseKnown = false, setKnown = false;
  d.sunrise = clockMinutes(sunmoon.firstChildElement(QStringLiteral("sunrise")).text(), &offset, &riseKnown);
  d.sunset = clockMinutes(sunmoon.firstChildElement(QStringLiteral("sunset")).text(), &offset, &setKnown);
  d.zoneKnown = riseKnown || setKnown;
  d.offsetMinutes = offset;
  return d;
}

namespace {
// Milliseconds after the region's midnight at utc.
qint64 msOfDay(const DayLight &d, const QDateTime &utc) {
  const int offset = d.zoneKnown ? d.offsetMinutes : QTimeZone::systemTimeZone().offsetFromUtc(utc) / 60;
  const qint64 local = utc.toMSecsSinceEpoch() + qint64(offset) * 60000;
  return ((local % DAY_MS) + DAY_MS) % DAY_MS;
}
} // namespace

bool DayLight::isNight(const QDateTime &utc) const {
  if (!isValid())
    return false;
  const qint64 t = msOfDay(*this, utc);
  return t < sunrise * 60000LL || t >= sunset * 60000LL;
}

qint64 DayLight::untilNextChange(const QDateTime &utc) const {
  const qint64 t = msOfDay(*this, utc), rise = sunrise * 60000LL, set = sunset * 60000LL;
  const qint64 next = t < rise ? rise - t : t < set ? set - t : DAY_MS - t + rise;
  return std::max<qint64>(1, next);
}

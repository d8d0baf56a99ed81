/*
 * Fills the moon and sun conditions of a catch from a section that describes a single day. The
 * four conditions are cleared first, so an early return leaves no values from an earlier fill. The
 * moon and the sun are then read independently, and a missing field on one side does not hold back
 * the other.
 */
#include "catchlog/SkyConditions.h"

#include "reports/MoonPhase.h"

#include "platform/DocNumber.h"

#include <QLocale>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace skyconditions {

using catchlog::ConditionId;

namespace {
QString text(const QDomElement &section, const char *name) {
  return section.firstChildElement(QString::fromLatin1(name)).text().trimmed();
}

// "6:45 AM PST" (the zone's name is not read) as minutes after midnight.
std::optional<int> minutesOf(const QString &clock) {
  const QStringList parts = clock.split(u' ', Qt::SkipEmptyParts);
  if (parts.size() < 2)
    return std::nullopt;
  // The C locale reads AM and PM the same whatever language the device is set to. "6:45 am PST"
  // becomes "6:45 AM" and gives 6 * 60 + 45 = 405.
  const QTime t = QLocale::c().toTime(parts[0] + u' ' + parts[1].toUpper(), QStringLiteral("h:mm AP"));
  if (!t.isValid())
    return std::nullopt;
  return t.hour() * 60 + t.minute();
}
} // namespace

void fill(catchlog::Catch &c, const QDomElement &section, const QDateTime &local) {
  for (ConditionId id :
       {ConditionId::MoonPhase, ConditionId::MoonIllumination, ConditionId::SunEvent, ConditionId::SunMinutes})
    c.condition(id) = {};
  if (section.isNull())
    return;
  const QString dateText = text(section, "date");
  const QDate day = QLocale::c().toDate(dateText, QStringLiteral("dddd, MMMM d, yyyy"));
  // A date that can't be parsed is treated like another day's, since its values could not be tied
  // to the catch.
  if (!day.isValid() || day != local.date())
    return;
  const QString source = u"sun and moon of " + dateText;

  const platform::DocNumber before =
      platform::DocNumber::read(text(section, "beforepercent"), platform::numbers::Percent);
  const platform::DocNumber current =
      platform::DocNumber::read(text(section, "currentpercent"), platform::numbers::Percent);
  if (current.ok()) {
    const int now = MoonPhase::percent(text(section, "currentpercent"));
    c.condition(ConditionId::MoonIllumination) = {QString::number(now), source};
    // The phase needs both percentages, as it depends on the change from the one before; the
    // illumination needs the current one alone.
    if (before.ok())
      c.condition(ConditionId::MoonPhase) = {
          MoonPhase::of(MoonPhase::percent(text(section, "beforepercent")), now).name, source};
  }

  const std::optional<int> rise = minutesOf(text(section, "sunrise"));
  const std::optional<int> set = minutesOf(text(section, "sunset"));
  const int at = local.time().hour() * 60 + local.time().minute();
  // The nearer of the two; after it counts positive.
  std::optional<std::pair<const char *, int>> nearest;
  // With sunrise at 405, sunset at 1050 and a catch at 1020, the differences are 615 and -30, so
  // sunset is kept with -30: half an hour before it. On a tie sunrise stays, being compared first.
  for (const auto &[name, event] : {std::pair{"sunrise", rise}, std::pair{"sunset", set}})
    if (event && (!nearest || std::abs(at - *event) < std::abs(nearest->second)))
      nearest = std::pair{name, at - *event};
  if (nearest) {
    c.condition(ConditionId::SunEvent) = {QString::fromLatin1(nearest->first), source};
    c.condition(ConditionId::SunMinutes) = {QString::number(nearest->second), source};
  }
}

} // namespace skyconditions

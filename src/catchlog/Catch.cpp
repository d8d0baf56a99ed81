/*
 * Holds the rules a logged catch must meet and the fixed text forms of its id and time. One table
 * gives each condition its key, unit and limits; the lookups by id or key and the checks in
 * validate read it, so a limit changed there holds for all of them. Times come in through
 * parseTime and go out through timeText, which agree on UTC and whole seconds. The checks stop at
 * the first failure and put its text in an optional reason.
 */
#include "catchlog/Catch.h"

#include "platform/DocNumber.h"

#include <QCryptographicHash>
#include <QUuid>

#include <algorithm>

namespace catchlog {

namespace {
// One row per condition, in the order of ConditionId and of the export's columns.
const std::array<ConditionKind, CONDITION_COUNT> KINDS{{
    {ConditionId::Sst, "sst", "F", -1000, 1000, nullptr},
    {ConditionId::Chlorophyll, "chl", "mg/m3", 0, 1000, nullptr},
    {ConditionId::BreakDistance, "breakDistance", "nm", 0, 100000, nullptr},
    {ConditionId::BreakBearing, "breakBearing", "deg", 0, 360, nullptr},
    {ConditionId::BreakStrength, "breakStrength", "F", 0, 1000, nullptr},
    {ConditionId::TideHeight, "tideHeight", "ft", -100, 100, nullptr},
    {ConditionId::TideTrend, "tideTrend", "", 0, 0, "rising|falling"},
    {ConditionId::TideNext, "tideNext", "", 0, 0, "high|low"},
    {ConditionId::TideNextMinutes, "tideNextIn", "min", 0, 4320, nullptr},
    {ConditionId::MoonPhase, "moonPhase", "", 0, 0, "*"},
    {ConditionId::MoonIllumination, "moonIllumination", "%", 0, 100, nullptr},
    {ConditionId::SunEvent, "sunEvent", "", 0, 0, "sunrise|sunset"},
    {ConditionId::SunMinutes, "sunMinutes", "min", -1440, 1440, nullptr},
}};

constexpr int MAX_WORD_CHARS = 32;

bool fail(QString *reason, const QString &why) {
  if (reason)
    *reason = why;
  return false;
}

// The source's length is checked even when the value is empty. An empty value then passes, since a
// condition that could not be known is still valid.
bool validCondition(const ConditionKind &kind, const Condition &c, QString *reason) {
  const QString key = QString::fromLatin1(kind.key);
  if (c.source.size() > MAX_SOURCE_CHARS)
    return fail(reason, u"The source of " + key + u" is too long");
  if (!c.known())
    return true;
  if (!kind.words) {
    QString problem;
    const platform::NumberKind range{kind.key, kind.low, kind.high};
    if (!platform::DocNumber::parse(c.value, range, &problem))
      return fail(reason, u"The condition " + key + u" is no number in range: " + problem);
    return true;
  }
  const QString words = QString::fromLatin1(kind.words);
  if (words == u"*") {
    if (c.value.size() > MAX_WORD_CHARS)
      return fail(reason, u"The condition " + key + u" is too long");
    return true;
  }
  // The word must match whole and in case: for "rising|falling", "rising" passes and "Rising" does
  // not.
  if (!words.split(u'|').contains(c.value))
    return fail(reason, u"The condition " + key + u" holds an unknown word");
  return true;
}
} // namespace

const std::array<ConditionKind, CONDITION_COUNT> &conditionKinds() { return KINDS; }

// The id's number is the row, so KINDS must keep the order of ConditionId; a swapped row would
// check a value against another condition's limits.
const ConditionKind &conditionKind(ConditionId id) { return KINDS[size_t(id)]; }

std::optional<ConditionId> conditionByKey(QStringView key) {
  for (const ConditionKind &k : KINDS)
    if (key == QLatin1StringView(k.key))
      return k.id;
  return std::nullopt;
}

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// "x-" and 32 hex digits make 34 characters, all of which validate accepts in an id. Count and
// note are not in the key, so catches that differ only there share an id. Changing the key's
// decimals or separators would give a waypoint imported before a new id.
QString derivedId(const Catch &c) {
  const QString key = QString::number(c.latitude, 'f', 6) + u'|' + QString::number(c.longitude, 'f', 6) + u'|' +
                      timeText(c.time) + u'|' + c.species;
  return u"x-" +
         QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

QString timeText(const QDateTime &time) { return time.toUTC().toString(Qt::ISODate); }

QDateTime shown(const ShownTime &clock, const QDateTime &utc) { return clock ? clock(utc) : utc.toLocalTime(); }

std::optional<QDateTime> parseTime(QStringView text) {
  QDateTime t = QDateTime::fromString(text.toString(), Qt::ISODate);
  if (!t.isValid() || t.date().year() < 1900 || t.date().year() > 9999)
    return std::nullopt;
  // 08:30:15.750 at offset -04:00 becomes 12:30:15 UTC.
  t = t.toUTC();
  // Whole seconds, as files hold them, so a catch read back equals the one written.
  t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
  return t;
}

Catch normalized(Catch c) {
  // The pair goes first: the other way round, "a\r\nb" would end up with two line breaks.
  c.note.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  return c;
}

bool validate(const Catch &c, QString *reason) {
  if (c.id.isEmpty() || c.id.size() > MAX_ID_CHARS)
    return fail(reason, QStringLiteral("The catch has no usable id"));
  for (QChar ch : c.id)
    if (!(ch.isLetterOrNumber() && ch.unicode() < 128) && ch != u'-')
      return fail(reason, QStringLiteral("The catch has no usable id"));
  // Negated ranges, so that NaN, which fails every comparison, is refused too.
  if (!(c.latitude >= -90 && c.latitude <= 90) || !(c.longitude >= -180 && c.longitude <= 180))
    return fail(reason, QStringLiteral("The catch has no valid position"));
  if (!c.time.isValid())
    return fail(reason, QStringLiteral("The catch has no valid time"));
  if (c.species.trimmed().isEmpty() || c.species.size() > MAX_SPECIES_CHARS ||
      std::any_of(c.species.begin(), c.species.end(), [](QChar ch) { return ch.category() == QChar::Other_Control; }))
    return fail(reason, QStringLiteral("The catch has no usable species"));
  if (c.count < 1 || c.count > MAX_COUNT)
    return fail(reason, QStringLiteral("The catch's count is out of range"));
  if (c.note.size() > MAX_NOTE_CHARS)
    return fail(reason, QStringLiteral("The catch's note is too long"));
  for (const ConditionKind &k : KINDS)
    if (!validCondition(k, c.condition(k.id), reason))
      return false;
  return true;
}

} // namespace catchlog

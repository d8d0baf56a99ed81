#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// One logged catch: where, when, what, and the conditions at that spot and
// time as the chart showed them. A condition's empty value means it could not
// be known (no image of that layer, a cloud over the spot, no tide document);
// its source says where a known value came from (a layer and its date, the
// breaks of a date, the tide document, the sun and moon of the day).
namespace catchlog {

enum class ConditionId {
  Sst,
  Chlorophyll,
  BreakDistance,
  BreakBearing,
  BreakStrength,
  TideHeight,
  TideTrend,
  TideNext,
  TideNextMinutes,
  MoonPhase,
  MoonIllumination,
  SunEvent,
  SunMinutes,
};
inline constexpr int CONDITION_COUNT = int(ConditionId::SunMinutes) + 1;

// A condition's name in files and exports, its unit ("" for words) and the
// words it may hold (none for a number).
struct ConditionKind {
  ConditionId id;
  const char *key;
  const char *unit;
  double low;
  double high;
  const char *words; // "rising|falling"; null for a number in [low, high]
};
const std::array<ConditionKind, CONDITION_COUNT> &conditionKinds();
const ConditionKind &conditionKind(ConditionId id);
std::optional<ConditionId> conditionByKey(QStringView key);

struct Condition {
  QString value;
  QString source;
  bool known() const { return !value.isEmpty(); }
  bool operator==(const Condition &) const = default;
};

struct Catch {
  // Stable across export and import, so a catch read back is known again.
  QString id;
  double latitude = 0;
  double longitude = 0;
  QDateTime time; // UTC
  QString species;
  int count = 1;
  bool kept = false;
  QString note;
  std::array<Condition, CONDITION_COUNT> conditions;

  Condition &condition(ConditionId c) { return conditions[size_t(c)]; }
  const Condition &condition(ConditionId c) const { return conditions[size_t(c)]; }
  bool operator==(const Catch &) const = default;
};

// What a catch may hold; files and imports past these are refused.
constexpr int MAX_SPECIES_CHARS = 64;
constexpr int MAX_NOTE_CHARS = 2000;
constexpr int MAX_SOURCE_CHARS = 120;
constexpr int MAX_COUNT = 10000;
constexpr int MAX_ID_CHARS = 64;

QString newId();
// An id for a catch that came without one (a waypoint made elsewhere): the
// same position, time and species always give the same id.
QString derivedId(const Catch &c);
// The time as written in files: UTC, whole seconds.
QString timeText(const QDateTime &time);
// A UTC time as the region's clock shows it; without one, the device's.
using ShownTime = std::function<QDateTime(const QDateTime &utc)>;
QDateTime shown(const ShownTime &clock, const QDateTime &utc);
std::optional<QDateTime> parseTime(QStringView text);

// Line breaks of the note as "\n" alone, as the XML files hold them.
Catch normalized(Catch c);

// Whether the fields are within the limits above and every condition holds a
// number in its range or one of its words; the reason when not.
bool validate(const Catch &c, QString *reason);

} // namespace catchlog

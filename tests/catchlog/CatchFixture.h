#pragma once

#include "catchlog/Catch.h"

#include <QDateTime>

// Catches for the log's tests: a few fields set, some conditions known.
namespace catchtest {

inline catchlog::Catch make(const QString &species, const QString &time, double lat = 32.5, double lon = -117.25) {
  catchlog::Catch c;
  c.latitude = lat;
  c.longitude = lon;
  c.time = QDateTime::fromString(time, Qt::ISODate).toUTC();
  c.species = species;
  c.count = 2;
  c.kept = true;
  c.note = QStringLiteral("on the edge, \"live\" bait & a <jig>");
  c.condition(catchlog::ConditionId::Sst) = {QStringLiteral("68.4"), QStringLiteral("SST 20261230")};
  c.condition(catchlog::ConditionId::TideTrend) = {QStringLiteral("rising"), QStringLiteral("tide document")};
  c.condition(catchlog::ConditionId::SunMinutes) = {QStringLiteral("-35"), QStringLiteral("sun and moon")};
  return c;
}

} // namespace catchtest

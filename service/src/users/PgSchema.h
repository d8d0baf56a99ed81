#pragma once

#include "PgPool.h"

#include <string>

namespace fishchart::service::users {

// The service's tables in its database, version by version. A database without them gets them all;
// one of an older version gets the steps it lacks, in one transaction, while every other process
// that starts at the same moment waits.
struct PgSchema {
  static int latestVersion();
  // The version found before, or -1 (with *error) when the schema cannot be brought up to date,
  // also when the database is newer than this service.
  static int migrate(PgPool &pool, std::string *error);
  // Brings an empty database up to `version` only: what an older service left behind.
  static bool migrateTo(PgPool &pool, int version, std::string *error);
};

} // namespace fishchart::service::users

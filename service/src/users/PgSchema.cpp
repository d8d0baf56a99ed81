#include "PgSchema.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace fishchart::service::users {

namespace {

// Step n brings version n - 1 to version n. Steps are only ever added, never changed.
struct Step {
  std::vector<const char *> statements;
};
const Step Steps[] = {
    // 1: the users.
    {{"CREATE TABLE users (name text PRIMARY KEY, hash text NOT NULL, "
      "is_operator boolean NOT NULL DEFAULT false, disabled boolean NOT NULL DEFAULT false)"}},
    // 2: logins in progress and failed logins of the last minute, per client.
    {{"CREATE TABLE login_attempts (id bigserial PRIMARY KEY, client text NOT NULL, "
      "at timestamptz NOT NULL DEFAULT now(), failed boolean NOT NULL DEFAULT false)",
      "CREATE INDEX login_attempts_client ON login_attempts (client, at)"}},
    // 3: the publishing pages' sessions, so any process can serve an operator's next request.
    {{"CREATE TABLE admin_sessions (id text PRIMARY KEY, name text NOT NULL, csrf text NOT NULL, "
      "last_seen timestamptz NOT NULL DEFAULT now())"}},
};
constexpr int Latest = int(std::size(Steps));

// Any constant of our own: the lock that makes concurrent migrations wait for one another.
constexpr const char *MigrationLock = "SELECT pg_advisory_xact_lock(7305198246)";

int run(PgPool &pool, int target, std::string *error) {
  auto lease = pool.lease(error);
  if (!lease)
    return -1;
  if (!lease.run("BEGIN", error) || !lease.run(MigrationLock, error) ||
      !lease.run("CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)", error))
    return -1;
  auto r = lease.exec("SELECT version FROM schema_version", {}, error);
  if (!r)
    return -1;
  int found = 0;
  if (PQntuples(r.get()) == 0) {
    if (!lease.run("INSERT INTO schema_version VALUES (0)", error))
      return -1;
  } else {
    found = std::atoi(PQgetvalue(r.get(), 0, 0));
  }
  if (found > Latest) {
    if (error)
      *error = "the user database has schema version " + std::to_string(found) + ", newer than this service's " +
               std::to_string(Latest);
    lease.run("ROLLBACK");
    return -1;
  }
  for (int v = found + 1; v <= target; ++v) {
    for (const char *statement : Steps[v - 1].statements)
      if (!lease.run(statement, error))
        return -1; // the connection is dropped with its transaction
    if (!lease.exec("UPDATE schema_version SET version = $1", {std::to_string(v)}, error))
      return -1;
  }
  if (!lease.run("COMMIT", error))
    return -1;
  return found;
}

} // namespace

int PgSchema::latestVersion() { return Latest; }

int PgSchema::migrate(PgPool &pool, std::string *error) { return run(pool, Latest, error); }

bool PgSchema::migrateTo(PgPool &pool, int version, std::string *error) {
  return run(pool, std::min(version, Latest), error) >= 0;
}

} // namespace fishchart::service::users

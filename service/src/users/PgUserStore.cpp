#include "PgUserStore.h"

#include "fishchart/service/Users.h"

#include <cstring>

namespace fishchart::service::users {

namespace {

const char *boolText(bool b) { return b ? "true" : "false"; }
bool isTrue(const PGresult *r, int row, int col) { return std::strcmp(PQgetvalue(r, row, col), "t") == 0; }

bool fail(std::string *error, const std::string &why) {
  if (error)
    *error = why;
  return false;
}

} // namespace

bool PgUserStore::addUser(const std::string &name, const std::string &password, std::string *error) {
  if (!validUserName(name))
    return fail(error, "a user name has 1 to 64 characters, no colon and no control characters");
  if (password.empty() || password.size() > 4096)
    return fail(error, "a password has 1 to 4096 bytes");
  const std::string hash = passwordHash(password);
  if (hash.empty())
    return fail(error, "hashing the password failed (out of memory?)");
  return bool(pool_->exec("INSERT INTO users (name, hash) VALUES ($1, $2) "
                          "ON CONFLICT (name) DO UPDATE SET hash = EXCLUDED.hash",
                          {name, hash}, error));
}

bool PgUserStore::verify(const std::string &name, const std::string &password) {
  std::string hash;
  bool disabled = false;
  if (auto r = pool_->exec("SELECT hash, disabled FROM users WHERE name = $1", {name}); r && PQntuples(r.get()) == 1) {
    hash = PQgetvalue(r.get(), 0, 0);
    disabled = isTrue(r.get(), 0, 1);
  }
  // An unknown name (or an unreachable database) costs a check all the same.
  return passwordMatches(hash, password) && !disabled;
}

std::vector<UserRecord> PgUserStore::users() {
  std::vector<UserRecord> out;
  auto r = pool_->exec("SELECT name, is_operator, disabled FROM users ORDER BY name", {});
  for (int i = 0; r && i < PQntuples(r.get()); ++i)
    out.push_back({PQgetvalue(r.get(), i, 0), isTrue(r.get(), i, 1), isTrue(r.get(), i, 2)});
  return out;
}

std::optional<UserRecord> PgUserStore::user(const std::string &name) {
  auto r = pool_->exec("SELECT name, is_operator, disabled FROM users WHERE name = $1", {name});
  if (!r || PQntuples(r.get()) != 1)
    return std::nullopt;
  return UserRecord{PQgetvalue(r.get(), 0, 0), isTrue(r.get(), 0, 1), isTrue(r.get(), 0, 2)};
}

bool PgUserStore::setFlag(const char *sql, const std::string &name, bool on, std::string *error) {
  auto r = pool_->exec(sql, {name, std::string(boolText(on))}, error);
  if (!r)
    return false;
  if (std::strcmp(PQcmdTuples(r.get()), "1") != 0)
    return fail(error, "no such user");
  return true;
}

bool PgUserStore::setOperator(const std::string &name, bool on, std::string *error) {
  return setFlag("UPDATE users SET is_operator = $2 WHERE name = $1", name, on, error);
}

bool PgUserStore::setDisabled(const std::string &name, bool on, std::string *error) {
  return setFlag("UPDATE users SET disabled = $2 WHERE name = $1", name, on, error);
}

LoginAttempt PgUserStore::beginLogin(const std::string &client, int limit) {
  LoginAttempt out;
  auto lease = pool_->lease();
  if (!lease)
    return out;
  // One client's attempts are counted and added under a lock of that client, so parallel
  // guesses at several processes cannot all see room for one more.
  if (!lease.run("BEGIN") || !lease.exec("SELECT pg_advisory_xact_lock(hashtext($1))", {client}))
    return out;
  // Now and then the whole table; always the client's own expired rows.
  if (++logins_ % 256 == 0)
    lease.run("DELETE FROM login_attempts WHERE at < now() - interval '1 minute'");
  else
    lease.exec("DELETE FROM login_attempts WHERE client = $1 AND at < now() - interval '1 minute'", {client});
  auto count = lease.exec("SELECT count(*) FROM login_attempts WHERE client = $1", {client});
  if (!count)
    return out;
  if (std::atoll(PQgetvalue(count.get(), 0, 0)) >= limit) {
    lease.run("ROLLBACK");
    out.result = LoginAttempt::Result::Refused;
    return out;
  }
  auto added = lease.exec("INSERT INTO login_attempts (client) VALUES ($1) RETURNING id", {client});
  if (!added || !lease.run("COMMIT"))
    return out;
  out.result = LoginAttempt::Result::Admitted;
  out.id = std::atoll(PQgetvalue(added.get(), 0, 0));
  return out;
}

void PgUserStore::endLogin(const LoginAttempt &attempt, bool failed) {
  if (attempt.result != LoginAttempt::Result::Admitted)
    return;
  const std::string id = std::to_string(attempt.id);
  // A failure counts for a minute from now; an attempt whose process died counts a minute from its start.
  if (failed)
    pool_->exec("UPDATE login_attempts SET failed = true, at = now() WHERE id = $1", {id});
  else
    pool_->exec("DELETE FROM login_attempts WHERE id = $1", {id});
}

} // namespace fishchart::service::users

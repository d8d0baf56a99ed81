#include "PgPool.h"

namespace fishchart::service::users {

namespace {

// Idle connections kept; more threads than this open their own and close them after use.
constexpr std::size_t MaxIdle = 16;

std::string firstLine(const char *message) {
  std::string s = message ? message : "";
  const auto nl = s.find('\n');
  if (nl != std::string::npos)
    s.erase(nl);
  return s;
}

} // namespace

PgPool::PgPool(std::string conninfo) : conninfo_(std::move(conninfo)) {}

PgPool::~PgPool() {
  for (PGconn *c : idle_)
    PQfinish(c);
}

bool PgPool::isAddress(const std::string &location) {
  return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

PgPool::Lease PgPool::lease(std::string *error) {
  {
    std::lock_guard lock(mutex_);
    while (!idle_.empty()) {
      PGconn *c = idle_.back();
      idle_.pop_back();
      if (PQstatus(c) == CONNECTION_OK && PQtransactionStatus(c) == PQTRANS_IDLE)
        return Lease(this, c);
      PQfinish(c);
    }
  }
  // A malformed string's parse error quotes the string itself, so it is not passed on.
  char *parseError = nullptr;
  PQconninfoOption *parsed = PQconninfoParse(conninfo_.c_str(), &parseError);
  if (!parsed) {
    PQfreemem(parseError);
    if (error)
      *error = "the user database address is malformed";
    return Lease(this, nullptr);
  }
  PQconninfoFree(parsed);
  PGconn *c = PQconnectdb(conninfo_.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    // libpq's reason names the host and the user, never the password.
    if (error)
      *error = "cannot connect to the user database: " + firstLine(PQerrorMessage(c));
    PQfinish(c);
    return Lease(this, nullptr);
  }
  // Notices (such as "relation already exists, skipping") are not for the service's output.
  PQsetNoticeProcessor(
      c, [](void *, const char *) {}, nullptr);
  return Lease(this, c);
}

PgResult PgPool::exec(const char *sql, const std::vector<PgParam> &params, std::string *error) {
  Lease l = lease(error);
  if (!l)
    return nullptr;
  return l.exec(sql, params, error);
}

void PgPool::giveBack(PGconn *conn) {
  if (PQstatus(conn) != CONNECTION_OK || PQtransactionStatus(conn) != PQTRANS_IDLE) {
    PQfinish(conn);
    return;
  }
  std::lock_guard lock(mutex_);
  if (idle_.size() >= MaxIdle) {
    PQfinish(conn);
    return;
  }
  idle_.push_back(conn);
}

PgPool::Lease::~Lease() {
  if (conn_)
    pool_->giveBack(conn_);
}

PgResult PgPool::Lease::exec(const char *sql, const std::vector<PgParam> &params, std::string *error) {
  if (!conn_) {
    if (error)
      *error = "user database: the connection was lost";
    return nullptr;
  }
  std::vector<const char *> values;
  values.reserve(params.size());
  for (const auto &p : params)
    values.push_back(p ? p->c_str() : nullptr);
  PgResult r(PQexecParams(conn_, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
  const auto status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
    return r;
  if (error)
    *error = "user database: " + firstLine(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn_));
  // A failed statement inside a transaction spoils it; the pool drops such connections.
  if (PQstatus(conn_) == CONNECTION_BAD) {
    PQfinish(conn_);
    conn_ = nullptr;
  }
  return nullptr;
}

} // namespace fishchart::service::users

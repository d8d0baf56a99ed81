#pragma once

// Connections to one PostgreSQL database, shared by the service's threads: a
// connection serves one thread at a time and goes back to the pool after the
// statement or transaction. Every statement is parameterised. The connection
// string holds a password: no message of this class ever repeats it.

#include <libpq-fe.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fishchart::service::users {

struct PgResultFree {
  void operator()(PGresult *r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultFree>;

// A parameter: text, or SQL NULL.
using PgParam = std::optional<std::string>;

class PgPool {
public:
  explicit PgPool(std::string conninfo);
  ~PgPool();
  PgPool(const PgPool &) = delete;
  PgPool &operator=(const PgPool &) = delete;

  // True for "postgresql://…" and "postgres://…" addresses.
  static bool isAddress(const std::string &location);

  // One connection for a run of statements (a transaction); back to the pool when dropped.
  class Lease {
  public:
    Lease(PgPool *pool, PGconn *conn) : pool_(pool), conn_(conn) {}
    Lease(Lease &&o) noexcept : pool_(o.pool_), conn_(o.conn_) { o.conn_ = nullptr; }
    Lease(const Lease &) = delete;
    ~Lease();
    explicit operator bool() const { return conn_ != nullptr; }
    // The result when the statement succeeded (tuples or command), else nothing and *error.
    PgResult exec(const char *sql, const std::vector<PgParam> &params, std::string *error = nullptr);
    // A statement whose failure leaves the connection unusable for a transaction in progress.
    bool run(const char *sql, std::string *error = nullptr) { return bool(exec(sql, {}, error)); }

  private:
    PgPool *pool_;
    PGconn *conn_;
  };

  // Nothing when the database cannot be reached (*error says why, without the connection string).
  Lease lease(std::string *error = nullptr);
  // One statement on a leased connection.
  PgResult exec(const char *sql, const std::vector<PgParam> &params, std::string *error = nullptr);

private:
  void giveBack(PGconn *conn);

  std::string conninfo_;
  std::mutex mutex_;
  std::vector<PGconn *> idle_;
};

} // namespace fishchart::service::users

#include "PgSessions.h"

namespace fishchart::service::users {

void PgSessions::put(const admin::Sessions::Session &s, int idleSeconds) {
  pool_->exec("DELETE FROM admin_sessions WHERE last_seen < now() - make_interval(secs => $1::integer)",
              {std::to_string(idleSeconds)});
  pool_->exec("INSERT INTO admin_sessions (id, name, csrf) VALUES ($1, $2, $3)", {s.id, s.user, s.csrf});
}

std::optional<admin::Sessions::Session> PgSessions::touch(const std::string &id, int idleSeconds) {
  auto r = pool_->exec("UPDATE admin_sessions SET last_seen = now() WHERE id = $1 AND "
                       "last_seen > now() - make_interval(secs => $2::integer) RETURNING name, csrf",
                       {id, std::to_string(idleSeconds)});
  if (!r || PQntuples(r.get()) != 1)
    return std::nullopt;
  return admin::Sessions::Session{id, PQgetvalue(r.get(), 0, 0), PQgetvalue(r.get(), 0, 1)};
}

void PgSessions::remove(const std::string &id) { pool_->exec("DELETE FROM admin_sessions WHERE id = $1", {id}); }

} // namespace fishchart::service::users

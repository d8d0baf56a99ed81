#pragma once

#include "../admin/Sessions.h"
#include "PgPool.h"

#include <memory>

namespace fishchart::service::users {

// The publishing pages' sessions in the database, so that an operator's next request may reach any
// process. Idle time is measured on the database's clock, the one clock all processes share.
class PgSessions : public admin::Sessions::Backend {
public:
  explicit PgSessions(std::shared_ptr<PgPool> pool) : pool_(std::move(pool)) {}

  void put(const admin::Sessions::Session &s, int idleSeconds) override;
  std::optional<admin::Sessions::Session> touch(const std::string &id, int idleSeconds) override;
  void remove(const std::string &id) override;

private:
  std::shared_ptr<PgPool> pool_;
};

} // namespace fishchart::service::users

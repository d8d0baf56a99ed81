#pragma once

#include "PgPool.h"
#include "fishchart/service/UserStore.h"

#include <atomic>
#include <memory>

namespace fishchart::service::users {

// The users and the login counts of every service process in one PostgreSQL database (tables in
// PgSchema). Password hashes are made and checked here, as for the files: the database only
// keeps them.
class PgUserStore : public UserStore {
public:
  explicit PgUserStore(std::shared_ptr<PgPool> pool) : pool_(std::move(pool)) {}

  bool addUser(const std::string &name, const std::string &password, std::string *error) override;
  bool verify(const std::string &name, const std::string &password) override;
  std::vector<UserRecord> users() override;
  std::optional<UserRecord> user(const std::string &name) override;
  bool setOperator(const std::string &name, bool on, std::string *error) override;
  bool setDisabled(const std::string &name, bool on, std::string *error) override;
  LoginAttempt beginLogin(const std::string &client, int limit) override;
  void endLogin(const LoginAttempt &attempt, bool failed) override;

private:
  bool setFlag(const char *sql, const std::string &name, bool on, std::string *error);

  std::shared_ptr<PgPool> pool_;
  std::atomic<unsigned> logins_{0};
};

} // namespace fishchart::service::users

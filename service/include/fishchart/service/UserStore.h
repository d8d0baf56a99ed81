#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fishchart::service {

struct UserRecord {
  std::string name;
  bool isOperator = false; // may use the publishing pages
  bool disabled = false;   // may not log in (the password is still checked)
};

// A login attempt counted by every process that shares the store.
struct LoginAttempt {
  enum class Result { Admitted, Refused, Unavailable } result = Result::Unavailable;
  std::int64_t id = 0;
};

// Where the users, their roles and the counts of failed logins live: the data
// directory's files for one machine, or a database that any number of service
// processes share. Every call may come from any thread.
class UserStore {
public:
  virtual ~UserStore() = default;

  // Adds the user or replaces its password (Argon2id hashes).
  virtual bool addUser(const std::string &name, const std::string &password, std::string *error) = 0;
  // True for a known, enabled user with that password; unknown names cost as much as known ones.
  virtual bool verify(const std::string &name, const std::string &password) = 0;
  virtual std::vector<UserRecord> users() = 0;
  virtual std::optional<UserRecord> user(const std::string &name) = 0;
  virtual bool setOperator(const std::string &name, bool on, std::string *error) = 0;
  virtual bool setDisabled(const std::string &name, bool on, std::string *error) = 0;

  // A login of the client (an address or a /64) as the store counts them: refused when the client's
  // failures and attempts in progress within the last minute reach the limit. Each admitted attempt
  // is ended once. A store only one process uses admits every attempt: that process's own limiter
  // counts.
  virtual LoginAttempt beginLogin(const std::string &client, int limit) = 0;
  virtual void endLogin(const LoginAttempt &attempt, bool failed) = 0;
};

// The store a `--users` value names: empty for the files of the data directory, or a
// "postgresql://…" connection string (the schema is created or brought up to date). Nothing, with
// a reason that never repeats the connection string, when it cannot be opened.
std::unique_ptr<UserStore> openUserStore(const std::string &location, const std::filesystem::path &dataDir,
                                         std::string *error);

} // namespace fishchart::service

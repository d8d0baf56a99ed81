#pragma once

#include "fishchart/service/UserStore.h"

namespace fishchart::service::users {

// The users of one machine: users.txt, operators.txt and disabled.txt of the data directory, read
// on every call so edits by hand or by adduser take effect at once.
class FileUserStore : public UserStore {
public:
  explicit FileUserStore(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}

  bool addUser(const std::string &name, const std::string &password, std::string *error) override;
  bool verify(const std::string &name, const std::string &password) override;
  std::vector<UserRecord> users() override;
  std::optional<UserRecord> user(const std::string &name) override;
  bool setOperator(const std::string &name, bool on, std::string *error) override;
  bool setDisabled(const std::string &name, bool on, std::string *error) override;
  LoginAttempt beginLogin(const std::string &client, int limit) override;
  void endLogin(const LoginAttempt &attempt, bool failed) override;

private:
  std::filesystem::path dataDir_;
};

} // namespace fishchart::service::users

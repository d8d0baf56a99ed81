#include "FileUserStore.h"

#include "../admin/Roles.h"
#include "fishchart/service/Users.h"

#include <algorithm>

namespace fishchart::service::users {

bool FileUserStore::addUser(const std::string &name, const std::string &password, std::string *error) {
  return service::addUser(dataDir_, name, password, error);
}

bool FileUserStore::verify(const std::string &name, const std::string &password) {
  return verifyUser(dataDir_, name, password);
}

std::vector<UserRecord> FileUserStore::users() {
  std::vector<UserRecord> out;
  for (const auto &n : userNames(dataDir_))
    out.push_back({n, admin::isOperator(dataDir_, n), isDisabled(dataDir_, n)});
  return out;
}

std::optional<UserRecord> FileUserStore::user(const std::string &name) {
  const auto names = userNames(dataDir_);
  if (std::find(names.begin(), names.end(), name) == names.end())
    return std::nullopt;
  return UserRecord{name, admin::isOperator(dataDir_, name), isDisabled(dataDir_, name)};
}

bool FileUserStore::setOperator(const std::string &name, bool on, std::string *error) {
  return setListed(admin::operatorsFile(dataDir_), name, on, error);
}

bool FileUserStore::setDisabled(const std::string &name, bool on, std::string *error) {
  return setListed(disabledFile(dataDir_), name, on, error);
}

LoginAttempt FileUserStore::beginLogin(const std::string &, int) { return {LoginAttempt::Result::Admitted, 0}; }

void FileUserStore::endLogin(const LoginAttempt &, bool) {}

} // namespace fishchart::service::users

#pragma once

#include "../admin/Sessions.h"
#include "fishchart/service/UserStore.h"

#include <memory>
#include <optional>

namespace fishchart::service::users {

// What a service process keeps outside itself: the users and, with a database, the publishing
// pages' sessions (without one they stay in the process).
struct Stores {
  std::unique_ptr<UserStore> users;
  std::unique_ptr<admin::Sessions::Backend> sessions;
};

std::optional<Stores> openStores(const std::string &location, const std::filesystem::path &dataDir, std::string *error);

} // namespace fishchart::service::users

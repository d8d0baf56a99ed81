#include "Stores.h"

#include "FileUserStore.h"
#include "PgSchema.h"
#include "PgSessions.h"
#include "PgUserStore.h"

namespace fishchart::service::users {

std::optional<Stores> openStores(const std::string &location, const std::filesystem::path &dataDir,
                                 std::string *error) {
  Stores s;
  if (location.empty()) {
    s.users = std::make_unique<FileUserStore>(dataDir);
    return s;
  }
  if (!PgPool::isAddress(location)) {
    if (error)
      *error = "--users takes a postgresql:// address";
    return std::nullopt;
  }
  auto pool = std::make_shared<PgPool>(location);
  if (PgSchema::migrate(*pool, error) < 0)
    return std::nullopt;
  s.users = std::make_unique<PgUserStore>(pool);
  s.sessions = std::make_unique<PgSessions>(pool);
  return s;
}

} // namespace fishchart::service::users

namespace fishchart::service {

std::unique_ptr<UserStore> openUserStore(const std::string &location, const std::filesystem::path &dataDir,
                                         std::string *error) {
  auto s = users::openStores(location, dataDir, error);
  return s ? std::move(s->users) : nullptr;
}

} // namespace fishchart::service

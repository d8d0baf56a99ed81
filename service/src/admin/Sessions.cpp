#include "Sessions.h"

#include <sodium.h>

namespace fishchart::service::admin {

std::string Sessions::randomToken() {
  unsigned char raw[32];
  randombytes_buf(raw, sizeof raw);
  char hex[sizeof raw * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
  return hex;
}

Sessions::Sessions(Clock clock, int idleSeconds, Backend *backend) :
    clock_(std::move(clock)), idle_(idleSeconds), backend_(backend) {
  if (!clock_)
    clock_ = [] { return std::chrono::steady_clock::now(); };
}

Sessions::Session Sessions::create(const std::string &user) {
  Session s{randomToken(), user, randomToken()};
  if (backend_) {
    backend_->put(s, int(idle_.count()));
    return s;
  }
  std::lock_guard lock(mutex_);
  const auto now = clock_();
  prune(now);
  sessions_[s.id] = {s, now};
  return s;
}

std::optional<Sessions::Session> Sessions::find(const std::string &id) {
  if (backend_)
    return id.empty() ? std::nullopt : backend_->touch(id, int(idle_.count()));
  std::lock_guard lock(mutex_);
  const auto now = clock_();
  prune(now);
  auto it = sessions_.find(id);
  if (id.empty() || it == sessions_.end())
    return std::nullopt;
  it->second.lastSeen = now;
  return it->second.session;
}

void Sessions::end(const std::string &id) {
  if (backend_)
    return backend_->remove(id);
  std::lock_guard lock(mutex_);
  sessions_.erase(id);
}

bool Sessions::sameToken(const std::string &a, const std::string &b) {
  return !a.empty() && a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

void Sessions::prune(std::chrono::steady_clock::time_point now) {
  for (auto it = sessions_.begin(); it != sessions_.end();)
    it = now - it->second.lastSeen >= idle_ ? sessions_.erase(it) : std::next(it);
}

} // namespace fishchart::service::admin

#include "BackgroundWork.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<int> &count() {
  static std::atomic<int> n{0};
  return n;
}
} // namespace

BackgroundWork::Ticket::Ticket() { ++count(); }

BackgroundWork::Ticket::~Ticket() { --count(); }

int BackgroundWork::pending() { return count().load(); }

} // namespace platform

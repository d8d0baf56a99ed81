#include "NetworkActivity.h"

#include <QElapsedTimer>
#include <QHash>

namespace platform {

namespace {
struct Entry {
  qint64 started = 0;
  qint64 lastProgress = 0;
};
QElapsedTimer &realTime() {
  static QElapsedTimer t;
  if (!t.isValid())
    t.start();
  return t;
}
QHash<const void *, Entry> &entries() {
  static QHash<const void *, Entry> e;
  return e;
}
} // namespace

void NetworkActivity::track(const void *transfer) {
  qint64 now = realTime().elapsed();
  entries().insert(transfer, {now, now});
}

void NetworkActivity::touch(const void *transfer) {
  auto it = entries().find(transfer);
  if (it != entries().end())
    it->lastProgress = realTime().elapsed();
}

void NetworkActivity::untrack(const void *transfer) { entries().remove(transfer); }

int NetworkActivity::inFlight() { return int(entries().size()); }

int NetworkActivity::activeWithin(qint64 ms) {
  qint64 now = realTime().elapsed();
  int n = 0;
  for (const Entry &e : std::as_const(entries()))
    n += now - e.lastProgress <= ms && now - e.started <= SLOW_AFTER_MS;
  return n;
}

int NetworkActivity::slowActiveWithin(qint64 ms) {
  qint64 now = realTime().elapsed();
  int n = 0;
  for (const Entry &e : std::as_const(entries()))
    n += now - e.lastProgress <= ms && now - e.started > SLOW_AFTER_MS;
  return n;
}

} // namespace platform

#include "NetworkActivity.h"

#include "LoopbackPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>

namespace platform {

namespace {
constexpr qint64 PEER_UNKNOWN = -1;

struct Entry {
  qint64 started = 0;
  qint64 lastProgress = 0;
  quint16 localPort = 0, remotePort = 0;
  qint64 peer = PEER_UNKNOWN; // 0: none to heed
  qint64 peerChecked = 0;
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

// A quiet transfer whose peer is another process at work makes progress.
void heedPeers(qint64 now) {
  for (Entry &e : entries()) {
    if (e.remotePort == 0 || e.peer == 0 || now - e.lastProgress < NetworkActivity::PEER_CHECK_MS ||
        now - e.peerChecked < NetworkActivity::PEER_CHECK_MS)
      continue;
    e.peerChecked = now;
    if (e.peer == PEER_UNKNOWN) {
      // Not found (the connection closing, say): looked for again next time.
      const qint64 pid = LoopbackPeer::processOf(e.localPort, e.remotePort);
      e.peer = pid == QCoreApplication::applicationPid() ? 0 : pid > 0 ? pid : PEER_UNKNOWN;
    }
    if (e.peer > 0 && LoopbackPeer::isWorking(e.peer))
      e.lastProgress = now;
  }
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

void NetworkActivity::connected(const void *transfer, quint16 localPort, quint16 remotePort) {
  auto it = entries().find(transfer);
  if (it == entries().end() || (it->localPort == localPort && it->remotePort == remotePort))
    return;
  it->localPort = localPort;
  it->remotePort = remotePort;
  it->peer = PEER_UNKNOWN;
}

int NetworkActivity::inFlight() { return int(entries().size()); }

int NetworkActivity::activeWithin(qint64 ms) {
  qint64 now = realTime().elapsed();
  heedPeers(now);
  int n = 0;
  for (const Entry &e : std::as_const(entries()))
    n += now - e.lastProgress <= ms && now - e.started <= SLOW_AFTER_MS;
  return n;
}

int NetworkActivity::slowActiveWithin(qint64 ms) {
  qint64 now = realTime().elapsed();
  heedPeers(now);
  int n = 0;
  for (const Entry &e : std::as_const(entries()))
    n += now - e.lastProgress <= ms && now - e.started > SLOW_AFTER_MS;
  return n;
}

} // namespace platform

#pragma once

#include <QtGlobal>

namespace platform {

// Keeps count of the transfers in flight, when each started and when each
// last made progress, so the headless runner can let loopback replies arrive
// between virtual frames without waiting on a stalled or trickling server.
class NetworkActivity {
public:
  // A transfer in flight for longer than this (real time) is slow: the
  // runner no longer holds the virtual clock for it, but while it keeps
  // making progress lets virtual time keep pace with real time, so the app's
  // own time-outs see its bytes arrive as in a real run.
  static constexpr qint64 SLOW_AFTER_MS = 4000;
  // How often a quiet transfer's loopback peer is looked at (real time).
  static constexpr qint64 PEER_CHECK_MS = 100;

  // A transfer is tracked from its start until untrack (its end or its
  // destruction); touch marks progress. Any object may stand for it.
  static void track(const void *transfer);
  static void touch(const void *transfer);
  static void untrack(const void *transfer);
  // The transfer's connection runs over loopback from localPort to
  // remotePort. While the peer at the other end is another process that is
  // working on the request, the transfer makes progress: its reply is on the
  // way. A peer in this process, or one asleep, is judged by its bytes alone.
  static void connected(const void *transfer, quint16 localPort, quint16 remotePort);
  static int inFlight();
  // Transfers that made progress within the last ms of real time and are
  // not slow yet.
  static int activeWithin(qint64 ms);
  // Slow transfers that made progress within the last ms of real time.
  static int slowActiveWithin(qint64 ms);
};

} // namespace platform

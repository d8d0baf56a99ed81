#pragma once

#include <QtGlobal>

namespace platform {

// The process at the other end of a loopback connection, and whether it is
// working: a reply that takes a while because its peer is busy (a password
// check, on a loaded machine) is not a stalled one. Read from Linux's /proc;
// elsewhere no peer is ever found.
class LoopbackPeer {
public:
  // The process holding the other end of our connection from localPort to
  // remotePort on a loopback address (the one listening on remotePort while
  // the connection waits to be accepted); 0 when it is not found.
  static qint64 processOf(quint16 localPort, quint16 remotePort);
  // Whether one of the process's threads is running, waiting for a core, or
  // waiting on the disk, rather than sleeping.
  static bool isWorking(qint64 pid);
};

} // namespace platform

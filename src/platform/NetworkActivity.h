#pragma once

#include <QObject>

class QNetworkReply;

namespace platform {

// Keeps count of the transfers in flight and when each last made progress,
// so the headless runner can let loopback replies arrive between virtual
// frames without waiting on a stalled server.
class NetworkActivity {
public:
  static void track(QNetworkReply *reply);
  static int inFlight();
  // Transfers that made progress within the last ms of real time.
  static int activeWithin(qint64 ms);
};

} // namespace platform

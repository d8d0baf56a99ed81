#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>

#include <functional>

namespace platform {
class HttpReply;
}

// The connectivity probe: asks the service's base address whether it
// answers and, 100 ms after the first answer, sends
// "internetconnectionstatus" with true or false. Invisible; its owner adds it
// to the tree, calls init() and removes it after the event. One probe object
// serves one probe.
class InternetConnection : public platform::DisplayObject {
  Q_OBJECT
public:
  // How long the monitor waits for the address to answer.
  static constexpr int MONITOR_TIMEOUT_MS = 4000;
  static constexpr int REPORT_DELAY_MS = 100;

  explicit InternetConnection(platform::DisplayObject *parent = nullptr);
  ~InternetConnection() override;

  void init();
  // Starts a new probe in slot (ending one still there), placed in host;
  // when it reports, it leaves the tree and done runs with the result, as
  // long as receiver lives.
  static void start(QPointer<InternetConnection> &slot, platform::DisplayObject *host, QObject *receiver,
                    std::function<void(bool available)> done);
  // The result once known (valid only after the first status report).
  bool available() const { return m_available; }

private:
  void onStatus(bool available);

  QPointer<platform::HttpReply> m_monitor;
  bool m_started = false;
  bool m_available = false;
};

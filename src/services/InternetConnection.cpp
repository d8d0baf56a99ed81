/*
 * Sends one HEAD request to the test address and turns its outcome into a delayed true-or-false
 * event. start() wraps the whole run: it puts a new probe in the caller's slot, listens to it,
 * places it and calls init(). The reply's finished signal leads to onStatus(), which keeps the
 * result and, after the delay, dispatches the event whose listener clears the slot and calls done.
 */
#include "InternetConnection.h"

#include "Paths.h"

#include "shell/Events.h"
#include "shell/PreloaderLoading.h"

#include "platform/Clock.h"
#include "platform/Http.h"

InternetConnection::InternetConnection(platform::DisplayObject *parent) : DisplayObject(parent) {
  setName(QStringLiteral("InternetConnection"));
  setMouseEnabled(false);
  setMouseChildren(false);
}

InternetConnection::~InternetConnection() = default;

void InternetConnection::init() {
  if (m_started)
    return;
  m_started = true;
  // Any HTTP answer, whatever its status, means the address is reachable.
  platform::HttpOptions options;
  options.idleTimeoutMs = MONITOR_TIMEOUT_MS;
  options.totalTimeoutMs = MONITOR_TIMEOUT_MS;
  m_monitor = platform::Http::head(platform::Http::toUrl(Paths::INNTERCONNECTION_TEST_URL()), options, this);
  connect(m_monitor, &platform::HttpReply::finished, this, [this] {
    bool answered =
        m_monitor->status() > 0 || (m_monitor->ok() && m_monitor->error() == platform::HttpReply::Error::None);
    onStatus(answered);
  });
}

void InternetConnection::start(QPointer<InternetConnection> &slot, platform::DisplayObject *host, QObject *receiver,
                               std::function<void(bool)> done) {
  if (slot)
    slot->removeFromParentAndDelete();
  auto *probe = new InternetConnection;
  slot = probe;
  // The listener keeps the slot's address, so the slot must live as long as receiver; a member of
  // receiver does.
  QPointer<InternetConnection> *where = &slot;
  Events::listen(probe, UIEvent::INTRNET_CONNECTION_STATUS, receiver, [where, done](const UIEvent &e) {
    if (InternetConnection *ended = *where) {
      ended->removeFromParent();
      ended->deleteLater();
      *where = nullptr;
    }
    done(e.data().toBool());
  });
  if (host)
    host->addChild(probe);
  // Comes last, so the listener is in place before a report can arrive.
  probe->init();
}

void InternetConnection::onStatus(bool available) {
  m_available = available;
  preloader::Loading::message(available ? QStringLiteral("Internet connection is avaialble")
                                        : QStringLiteral("Internet connection is unavaialble"));
  if (m_monitor) {
    m_monitor->disconnect(this);
    // Deferred because this runs inside the reply's own finished signal.
    m_monitor->deleteLater();
  }
  platform::Clock::delay(REPORT_DELAY_MS, this, [this] {
    m_monitor = nullptr;
    Events::dispatch(this, UIEvent(UIEvent::INTRNET_CONNECTION_STATUS, this, m_available));
  });
}

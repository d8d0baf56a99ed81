#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

namespace platform {

class HttpReply;
class Timer;

// Drives every transfer of the process on the user-interface thread: one
// multi handle whose sockets are watched by the event loop and whose own
// wake-ups run on the Clock. Name look-ups, connections and TLS sessions are
// shared by all transfers; no cookies are kept.
//
// Ownership: one per process, a child of the application object; transfers
// add and remove their handles, never from inside a callback of the library.
class CurlSession : public QObject {
  Q_OBJECT
public:
  // Made on first use; null once the application object is gone.
  static CurlSession *instance();
  ~CurlSession() override;

  // The share handle each transfer's handle is set to.
  void *share() const { return m_share; }
  bool add(void *easy, HttpReply *reply);
  void remove(void *easy);
  // Called from a transfer's callbacks: the reply is told once the library
  // has returned.
  void touched(HttpReply *reply);

private:
  struct Watch;
  explicit CurlSession(QObject *parent);
  static int onSocket(void *easy, int socket, int what, void *self, void *);
  static int onTimer(void *multi, long ms, void *self);
  void watch(int socket, int what);
  void act(int socket, int flags);
  void afterAction();

  void *m_multi = nullptr;
  void *m_share = nullptr;
  Timer *m_timer;
  bool m_kickQueued = false;
  QHash<int, Watch *> m_sockets;
  QHash<void *, QPointer<HttpReply>> m_replies;
  QList<QPointer<HttpReply>> m_touched;
};

} // namespace platform

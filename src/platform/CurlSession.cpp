#include "CurlSession.h"

#include "Clock.h"
#include "Http.h"
#include "Log.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSocketNotifier>

#include <curl/curl.h>

#include <vector>

namespace platform {

namespace {
QMutex shareLock;
void lockShare(CURL *, curl_lock_data, curl_lock_access, void *) { shareLock.lock(); }
void unlockShare(CURL *, curl_lock_data, void *) { shareLock.unlock(); }
QPointer<CurlSession> theSession;
bool sessionMade = false;
} // namespace

struct CurlSession::Watch {
  QSocketNotifier *read = nullptr;
  QSocketNotifier *write = nullptr;
};

CurlSession *CurlSession::instance() {
  // Made once: a reply let go while the application object is torn down
  // must not start a second session.
  if (!sessionMade && QCoreApplication::instance()) {
    sessionMade = true;
    theSession = new CurlSession(QCoreApplication::instance());
  }
  return theSession;
}

CurlSession::CurlSession(QObject *parent) : QObject(parent), m_timer(new Timer(this)) {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised)
    qCWarning(lcPlatform).noquote() << "CurlSession::init:: the transfer library did not start";
  m_multi = curl_multi_init();
  curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlSession::onSocket);
  curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlSession::onTimer);
  curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
  m_share = curl_share_init();
  // Name look-ups run on the library's own resolver threads.
  curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, lockShare);
  curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, unlockShare);
  for (curl_lock_data data : {CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION})
    curl_share_setopt(m_share, CURLSHOPT_SHARE, data);
  m_timer->setSingleShot(true);
  connect(m_timer, &Timer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

CurlSession::~CurlSession() {
  for (auto it = m_replies.cbegin(); it != m_replies.cend(); ++it)
    curl_multi_remove_handle(m_multi, it.key());
  m_replies.clear();
  for (Watch *w : std::as_const(m_sockets)) {
    delete w->read;
    delete w->write;
    delete w;
  }
  curl_multi_cleanup(m_multi);
  curl_share_cleanup(m_share);
}

bool CurlSession::add(void *easy, HttpReply *reply) {
  if (curl_multi_add_handle(m_multi, easy) != CURLM_OK)
    return false;
  m_replies.insert(easy, reply);
  return true;
}

void CurlSession::remove(void *easy) {
  if (m_replies.remove(easy))
    curl_multi_remove_handle(m_multi, easy);
}

void CurlSession::touched(HttpReply *reply) {
  if (m_touched.isEmpty() || m_touched.last() != reply)
    m_touched.append(reply);
}

int CurlSession::onSocket(void *, int socket, int what, void *self, void *) {
  static_cast<CurlSession *>(self)->watch(socket, what);
  return 0;
}

// A wait of 0 means "as soon as you can": it runs on the next turn of the
// event loop, never inside the library's call that asked for it.
int CurlSession::onTimer(void *, long ms, void *self) {
  auto *session = static_cast<CurlSession *>(self);
  session->m_timer->stop();
  if (ms > 0) {
    session->m_timer->start(int(std::min<long>(ms, 24L * 3600 * 1000)));
  } else if (ms == 0 && !session->m_kickQueued) {
    session->m_kickQueued = true;
    QMetaObject::invokeMethod(
        session,
        [session] {
          session->m_kickQueued = false;
          session->act(CURL_SOCKET_TIMEOUT, 0);
        },
        Qt::QueuedConnection);
  }
  return 0;
}

void CurlSession::watch(int socket, int what) {
  // Notifiers are retired with deleteLater: the library may drop a socket
  // from inside that socket's own notification.
  auto retire = [](QSocketNotifier *&n) {
    if (n) {
      n->setEnabled(false);
      n->deleteLater();
      n = nullptr;
    }
  };
  if (what == CURL_POLL_REMOVE) {
    if (Watch *w = m_sockets.take(socket)) {
      retire(w->read);
      retire(w->write);
      delete w;
    }
    return;
  }
  Watch *&w = m_sockets[socket];
  if (!w)
    w = new Watch;
  auto want = [this, socket](QSocketNotifier *&n, QSocketNotifier::Type type, bool on, int flag) {
    if (!on) {
      if (n)
        n->setEnabled(false);
      return;
    }
    if (!n) {
      n = new QSocketNotifier(socket, type, this);
      connect(n, &QSocketNotifier::activated, this, [this, socket, flag] { act(socket, flag); });
    }
    n->setEnabled(true);
  };
  want(w->read, QSocketNotifier::Read, what & CURL_POLL_IN, CURL_CSELECT_IN);
  want(w->write, QSocketNotifier::Write, what & CURL_POLL_OUT, CURL_CSELECT_OUT);
}

void CurlSession::act(int socket, int flags) {
  int running = 0;
  curl_multi_socket_action(m_multi, socket, flags, &running);
  afterAction();
}

// Everything a transfer reports runs here, after the library has returned:
// a slot may then delete replies or start new transfers.
void CurlSession::afterAction() {
  QList<QPointer<HttpReply>> touched;
  touched.swap(m_touched);
  for (const QPointer<HttpReply> &reply : std::as_const(touched))
    if (reply)
      reply->onBytes();

  struct Done {
    CURL *easy;
    CURLcode result;
    QPointer<HttpReply> reply;
  };
  std::vector<Done> done;
  int left = 0;
  while (CURLMsg *message = curl_multi_info_read(m_multi, &left))
    if (message->msg == CURLMSG_DONE)
      done.push_back({message->easy_handle, message->data.result, m_replies.value(message->easy_handle)});
  for (const Done &d : done)
    if (d.reply && m_replies.value(d.easy) == d.reply) {
      remove(d.easy);
      d.reply->onDone(int(d.result));
    }
}

} // namespace platform

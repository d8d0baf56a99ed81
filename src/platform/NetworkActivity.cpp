#include "NetworkActivity.h"

#include <QElapsedTimer>
#include <QHash>
#include <QNetworkReply>
#include <QPointer>

namespace platform {

namespace {
struct Entry {
  QPointer<QNetworkReply> reply;
  qint64 started = 0;
  qint64 lastProgress = 0;
};
QElapsedTimer &realTime() {
  static QElapsedTimer t;
  if (!t.isValid())
    t.start();
  return t;
}
QHash<QNetworkReply *, Entry> &entries() {
  static QHash<QNetworkReply *, Entry> e;
  return e;
}
void prune() {
  for (auto it = entries().begin(); it != entries().end();)
    it = (!it->reply || it->reply->isFinished()) ? entries().erase(it) : std::next(it);
}
} // namespace

void NetworkActivity::track(QNetworkReply *reply) {
  if (!reply)
    return;
  qint64 now = realTime().elapsed();
  entries().insert(reply, {reply, now, now});
  auto touch = [reply] {
    auto it = entries().find(reply);
    if (it != entries().end())
      it->lastProgress = realTime().elapsed();
  };
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, touch);
  QObject::connect(reply, &QNetworkReply::uploadProgress, reply, touch);
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, touch);
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply] { entries().remove(reply); });
  QObject::connect(reply, &QObject::destroyed, [reply] { entries().remove(reply); });
}

int NetworkActivity::inFlight() {
  prune();
  return int(entries().size());
}

int NetworkActivity::activeWithin(qint64 ms) {
  prune();
  qint64 now = realTime().elapsed();
  int n = 0;
  for (const Entry &e : std::as_const(entries()))
    n += now - e.lastProgress <= ms && now - e.started <= SLOW_AFTER_MS;
  return n;
}

int NetworkActivity::slowActiveWithin(qint64 ms) {
  prune();
  qint64 now = realTime().elapsed();
  int n = 0;
  for (const Entry &e : std::as_const(entries()))
    n += now - e.lastProgress <= ms && now - e.started > SLOW_AFTER_MS;
  return n;
}

} // namespace platform

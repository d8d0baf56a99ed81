/*
 * Wraps the keychain library's jobs in three asynchronous calls keyed by the user name. A call
 * builds its job through makeJob, connects a handler to the finished signal and starts the job
 * last. The handler turns the job's error code into an optional password or a bool, logs real
 * failures through reportFailure and then runs the caller's callback. It is connected with the job
 * itself as context, so it still runs and logs when the caller's object has been destroyed.
 */
#include "CredentialStore.h"

#include "shell/DebugWindow.h"

#include <QPointer>
#include <QStringList>

#include <algorithm>

#include <qt6keychain/keychain.h>

namespace {

// A missing store is said once per run; each refusal of a present store is
// said where it happens. Neither text holds the user name or the password.
void reportFailure(const char *step, QKeychain::Job *job) {
  static bool reportedMissing = false;
  QString error = job->errorString();
  // The texts of a session bus or secret service that is not there at all.
  static const QStringList absent{QStringLiteral("D-Bus"), QStringLiteral("DBus"),
                                  QStringLiteral("org.freedesktop.secrets"), QStringLiteral("address is empty"),
                                  QStringLiteral("ServiceUnknown")};
  // The error code alone does not decide: an error text naming, say, org.freedesktop.secrets
  // counts as a missing store under whatever code it came.
  bool missing = job->error() == QKeychain::NoBackendAvailable ||
                 std::any_of(absent.begin(), absent.end(), [&](const QString &t) { return error.contains(t); });
  if (missing) {
    if (reportedMissing)
      return;
    reportedMissing = true;
    DebugWindow::write(QStringLiteral("\nCredentialStore::") + QLatin1String(step) +
                       QStringLiteral("::no secret store available, the password is not remembered (") + error + u')');
    return;
  }
  DebugWindow::write(QStringLiteral("\nCredentialStore::") + QLatin1String(step) + QStringLiteral("::") + error);
}

template <class JobT> JobT *makeJob(const QString &user) {
  auto *job = new JobT(CredentialStore::SERVICE);
  // The job deletes itself once it has finished, so its handler may read it but no pointer to it
  // may be kept afterwards.
  job->setAutoDelete(true);
  job->setInsecureFallback(false);
  job->setKey(user);
  return job;
}

} // namespace

void CredentialStore::read(const QString &user, QObject *context, std::function<void(std::optional<QString>)> done) {
  auto *job = makeJob<QKeychain::ReadPasswordJob>(user);
  QPointer<QObject> guard(context);
  // A null context and a destroyed one both leave guard null. This flag tells them apart: without
  // a context the callback still runs, with a destroyed one it is dropped.
  bool bound = context != nullptr;
  QObject::connect(job, &QKeychain::Job::finished, job, [job, guard, bound, done = std::move(done)] {
    std::optional<QString> password;
    // EntryNotFound is an ordinary answer and gives an empty result without a log line; other
    // errors give the same empty result but are logged.
    if (job->error() == QKeychain::NoError)
      password = job->textData();
    else if (job->error() != QKeychain::EntryNotFound)
      reportFailure("read", job);
    if (done && (guard || !bound))
      done(password);
  });
  job->start();
}

void CredentialStore::write(const QString &user, const QString &password, QObject *context,
                            std::function<void(bool)> done) {
  auto *job = makeJob<QKeychain::WritePasswordJob>(user);
  job->setTextData(password);
  QPointer<QObject> guard(context);
  bool bound = context != nullptr;
  QObject::connect(job, &QKeychain::Job::finished, job, [job, guard, bound, done = std::move(done)] {
    bool ok = job->error() == QKeychain::NoError;
    if (!ok)
      reportFailure("write", job);
    if (done && (guard || !bound))
      done(ok);
  });
  job->start();
}

void CredentialStore::remove(const QString &user, QObject *context, std::function<void(bool)> done) {
  auto *job = makeJob<QKeychain::DeletePasswordJob>(user);
  QPointer<QObject> guard(context);
  bool bound = context != nullptr;
  QObject::connect(job, &QKeychain::Job::finished, job, [job, guard, bound, done = std::move(done)] {
    bool ok = job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
    if (!ok)
      reportFailure("remove", job);
    if (done && (guard || !bound))
      done(ok);
  });
  job->start();
}

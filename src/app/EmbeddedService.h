#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <thread>

namespace fishchart::service {
class Server;
}

// The reference service with its demo data, run inside the app's process
// when no site URL is set, so a fresh install shows a working chart. It
// serves 127.0.0.1 only, on a port of its own, and stops with the app.
class EmbeddedService {
public:
  using Ready = std::function<void(bool ok, const QString &error)>;

  EmbeddedService();
  ~EmbeddedService();

  // Generates today's demo data under dataRoot (once a day) and starts
  // serving it. False with a reason when either fails.
  bool start(const QString &dataRoot, QString *error);
  // The same, with the generation on a thread of its own; ready is called
  // on the user-interface thread when the service answers (or failed).
  void startInBackground(const QString &dataRoot, Ready ready);
  QString siteUrl() const;

private:
  static bool prepareData(const QString &dataRoot, QString *dataDir, QString *error);
  bool serve(const QString &dataDir, QString *error);

  std::unique_ptr<fishchart::service::Server> m_server;
  std::thread m_preparing;
};

#pragma once

#include <QString>

#include <memory>

namespace fishchart::service {
class Server;
}

// The reference service with its demo data, run inside the app's process
// when no site URL is set, so a fresh install shows a working chart. It
// serves 127.0.0.1 only, on a port of its own, and stops with the app.
class EmbeddedService {
public:
  EmbeddedService();
  ~EmbeddedService();

  // Generates today's demo data under dataRoot (once a day) and starts
  // serving it. False with a reason when either fails.
  bool start(const QString &dataRoot, QString *error);
  QString siteUrl() const;

private:
  std::unique_ptr<fishchart::service::Server> m_server;
};

#pragma once

// A reference service of its own on a free port of 127.0.0.1 for one test.

#include "fishchart/service/Server.h"

#include "fishchart/demo/Generator.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using fishchart::service::Server;
using fishchart::service::ServerOptions;

// A server of its own on a free port, with its access log kept.
struct Running {
  explicit Running(const QString &dataDir, std::function<void(ServerOptions &)> tweak = {}) {
    ServerOptions o;
    o.dataDir = dataDir.toStdString();
    o.readTimeoutSeconds = 1;
    o.writeTimeoutSeconds = 1;
    o.accessLog = [this](const std::string &line) {
      std::lock_guard lock(mutex);
      log.push_back(line);
    };
    if (tweak)
      tweak(o);
    server = std::make_unique<Server>(o);
    std::string error;
    started = server->start(&error);
    if (!started)
      qWarning("server did not start: %s", error.c_str());
  }
  // The server's threads write to the log: stop them before the log goes.
  ~Running() { server.reset(); }
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", server->port());
    c.set_url_encode(false); // the paths of the tests are sent byte for byte
    c.set_read_timeout(10, 0);
    return c;
  }
  std::string path(const std::string &rel) const { return "/chart/" + rel; }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex);
    return log;
  }
  // The server writes a request's line after its reply has gone out, so a
  // client can have the reply before the line is there: waits, up to a
  // generous bound of real time, for at least `count` lines.
  std::vector<std::string> lines(std::size_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      auto now = lines();
      if (now.size() >= count || std::chrono::steady_clock::now() > until)
        return now;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::unique_ptr<Server> server;
  bool started = false;
  std::mutex mutex;
  std::vector<std::string> log;
};

// Small demo data for the tests of one program (a few hundred kilobytes).
inline bool makeSmallDemo(const QString &dir, int framesPerDay, QString *error) {
  fishchart::demo::Options small;
  small.imageWidth = 96;
  small.frameWidth = 48;
  small.framesPerDay = framesPerDay;
  return fishchart::demo::generate(dir.toStdString(), QDate(2025, 6, 15), small, error);
}

// A data directory of its own in `dir`, for tests that change users or files:
// the region list, the configuration and region 1 of the demo data.
inline QString copyOfDemoData(const QString &demoDir, const QString &dir) {
  for (const QString &f : {QStringLiteral("regions.xml"), QStringLiteral("config.xml")})
    QFile::copy(demoDir + u'/' + f, dir + u'/' + f);
  QDir().mkpath(dir + QStringLiteral("/regions/1"));
  QFile::copy(demoDir + QStringLiteral("/regions/1/mapdata.xml"), dir + QStringLiteral("/regions/1/mapdata.xml"));
  QDir().mkpath(dir + QStringLiteral("/public"));
  return dir;
}

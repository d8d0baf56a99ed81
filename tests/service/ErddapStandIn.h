#pragma once

// A stand-in for a griddap server on 127.0.0.1: it parses the griddap address grammar
// (BASE/griddap/DATASET.nc?VAR[(TIME)][(ALT)]?[(LAT0):1:(LAT1)][(LON0):1:(LON1)],VAR2[...]), refuses
// what does not parse or names a variable the dataset lacks, and answers with the dataset's
// fixture file, or fails as told.

#include <httplib.h>

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ErddapStandIn {
public:
  enum class Mode { Serve, NotFound, ServerError, ServerErrorOnce, Cut, WithoutVariable, Endless };

  struct Dataset {
    QString file;
    QStringList variables;
    Mode mode = Mode::Serve;
    QString otherFile; // served for WithoutVariable
  };

  // One request as the grammar read it.
  struct Request {
    QString dataset;
    QStringList variables;
    QStringList groups; // of the first variable, e.g. "(2025-06-15T12:00:00Z)", "(32.5):1:(33.5)"
  };

  ErddapStandIn() {
    server.Get(R"(/erddap/griddap/([A-Za-z0-9_.-]+)\.nc)",
               [this](const httplib::Request &req, httplib::Response &res) { answer(req, res); });
    port = server.bind_to_any_port("127.0.0.1"); // listening from here on; requests wait for the loop
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  ~ErddapStandIn() {
    server.stop();
    thread.join();
  }

  QString base() const { return QStringLiteral("http://127.0.0.1:%1/erddap").arg(port); }
  void add(const QString &id, const Dataset &d) {
    std::lock_guard g(mutex);
    datasets[id] = d;
  }
  std::vector<Request> requests() {
    std::lock_guard g(mutex);
    return seen;
  }
  int count(const QString &dataset) {
    int n = 0;
    for (const Request &r : requests())
      n += r.dataset == dataset;
    return n;
  }

private:
  void answer(const httplib::Request &req, httplib::Response &res) {
    const QString id = QString::fromStdString(req.matches[1]);
    const std::size_t q = req.target.find('?');
    const QString query = q == std::string::npos
                              ? QString()
                              : QUrl::fromPercentEncoding(QByteArray::fromStdString(req.target.substr(q + 1)));
    Request parsed{id, {}, {}};
    Dataset d;
    {
      std::lock_guard g(mutex);
      seen.push_back(parsed);
      const auto it = datasets.find(id);
      if (it == datasets.end()) {
        res.status = 404;
        res.set_content("Error: dataset not found", "text/plain");
        return;
      }
      d = it->second;
    }
    static const QRegularExpression item(
        QStringLiteral("^([A-Za-z0-9_]+)((?:\\[\\([^()\\[\\]]+\\)(?::1:\\([^()\\[\\]]+\\))?\\]){2,4})$"));
    static const QRegularExpression group(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    for (const QString &part : query.split(u',')) {
      const auto m = item.match(part);
      if (!m.hasMatch() || !d.variables.contains(m.captured(1))) {
        res.status = 400;
        res.set_content("Error: Query error: " + part.toStdString(), "text/plain");
        return;
      }
      parsed.variables << m.captured(1);
      if (parsed.groups.isEmpty())
        for (auto g = group.globalMatch(m.captured(2)); g.hasNext();)
          parsed.groups << g.next().captured(1);
    }
    {
      std::lock_guard g(mutex);
      seen.back() = parsed;
    }
    QFile f(d.mode == Mode::WithoutVariable ? d.otherFile : d.file);
    if (!f.open(QIODevice::ReadOnly)) {
      res.status = 500;
      return;
    }
    const std::string body = f.readAll().toStdString();
    switch (d.mode) {
    case Mode::NotFound:
      res.status = 404;
      res.set_content("Error: no data for that time", "text/plain");
      return;
    case Mode::ServerError:
      res.status = 500;
      res.set_content("Error: internal", "text/plain");
      return;
    case Mode::ServerErrorOnce: {
      std::lock_guard g(mutex);
      if (datasets[id].mode == Mode::ServerErrorOnce) {
        datasets[id].mode = Mode::Serve;
        res.status = 500;
        return;
      }
      break;
    }
    case Mode::Cut:
      res.set_content_provider(body.size(), "application/x-netcdf",
                               [body](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                                 if (offset >= body.size() / 2)
                                   return false; // the connection drops half-way
                                 sink.write(body.data(), body.size() / 2);
                                 return true;
                               });
      return;
    case Mode::Endless:
      res.set_chunked_content_provider("application/x-netcdf", [](std::size_t, httplib::DataSink &sink) {
        static const std::string chunk(64 * 1024, 'x');
        return sink.write(chunk.data(), chunk.size());
      });
      return;
    default: break;
    }
    res.set_content(body, "application/x-netcdf");
  }

  httplib::Server server;
  int port = 0;
  std::thread thread;
  std::mutex mutex;
  std::map<QString, Dataset> datasets;
  std::vector<Request> seen;
};

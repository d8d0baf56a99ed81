#include "EmbeddedService.h"

#include "fishchart/demo/Generator.h"
#include "fishchart/service/Server.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>

namespace {
// Written last, so a generation cut short is done again on the next start.
const QString COMPLETE_MARK = QStringLiteral(".complete");
} // namespace

EmbeddedService::EmbeddedService() = default;

EmbeddedService::~EmbeddedService() {
  if (m_preparing.joinable())
    m_preparing.join();
  if (m_server)
    m_server->stop();
}

bool EmbeddedService::prepareData(const QString &dataRoot, QString *dataDir, QString *error) {
  // FISHCHART_DEMO_DATE=YYYY-MM-DD: the demo's seas drift from day to day,
  // and the scenarios touch fixed points of them.
  const QDate fixed = QDate::fromString(qEnvironmentVariable("FISHCHART_DEMO_DATE"), Qt::ISODate);
  const QDate today = fixed.isValid() ? fixed : QDate::currentDate();
  QDir root(dataRoot);
  *dataDir = root.filePath(today.toString(Qt::ISODate));
  if (QFile::exists(QDir(*dataDir).filePath(COMPLETE_MARK)))
    return true;
  // Yesterday's data is of no use: dates, tides and the moon are for one day.
  for (const QString &old : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    QDir(root.filePath(old)).removeRecursively();
  QString reason;
  if (!fishchart::demo::generate(dataDir->toStdString(), today, &reason)) {
    *error = QStringLiteral("cannot write the demo data in %1: %2").arg(*dataDir, reason);
    return false;
  }
  QFile mark(QDir(*dataDir).filePath(COMPLETE_MARK));
  if (!mark.open(QIODevice::WriteOnly)) {
    *error = QStringLiteral("cannot write in %1").arg(*dataDir);
    return false;
  }
  return true;
}

bool EmbeddedService::serve(const QString &dataDir, QString *error) {
  fishchart::service::ServerOptions options;
  options.dataDir = dataDir.toStdString();
  options.host = "127.0.0.1";
  options.port = 0;
  m_server = std::make_unique<fishchart::service::Server>(options);
  std::string reason;
  if (!m_server->start(&reason)) {
    *error = QStringLiteral("cannot start the demo service: %1").arg(QString::fromStdString(reason));
    m_server.reset();
    return false;
  }
  return true;
}

bool EmbeddedService::start(const QString &dataRoot, QString *error) {
  QString dataDir;
  return prepareData(dataRoot, &dataDir, error) && serve(dataDir, error);
}

void EmbeddedService::startInBackground(const QString &dataRoot, Ready ready) {
  m_preparing = std::thread([this, dataRoot, ready = std::move(ready)] {
    QString dataDir, error;
    bool ok = prepareData(dataRoot, &dataDir, &error);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, ok, dataDir, error, ready]() mutable {
          if (ok)
            ok = serve(dataDir, &error);
          ready(ok, error);
        },
        Qt::QueuedConnection);
  });
}

QString EmbeddedService::siteUrl() const { return m_server ? QString::fromStdString(m_server->siteUrl()) : QString(); }

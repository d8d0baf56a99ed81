#include "EmbeddedService.h"

#include "fishchart/demo/Generator.h"
#include "fishchart/service/Server.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace {
// Written last, so a generation cut short is done again on the next start.
const QString COMPLETE_MARK = QStringLiteral(".complete");
} // namespace

EmbeddedService::EmbeddedService() = default;

EmbeddedService::~EmbeddedService() {
  if (m_server)
    m_server->stop();
}

bool EmbeddedService::start(const QString &dataRoot, QString *error) {
  const QString today = QDate::currentDate().toString(Qt::ISODate);
  QDir root(dataRoot);
  const QString dataDir = root.filePath(today);
  if (!QFile::exists(QDir(dataDir).filePath(COMPLETE_MARK))) {
    // Yesterday's data is of no use: dates, tides and the moon are for one day.
    for (const QString &old : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
      QDir(root.filePath(old)).removeRecursively();
    QString reason;
    if (!fishchart::demo::generate(dataDir.toStdString(), QDate::currentDate(), &reason)) {
      *error = QStringLiteral("cannot write the demo data in %1: %2").arg(dataDir, reason);
      return false;
    }
    QFile mark(QDir(dataDir).filePath(COMPLETE_MARK));
    if (!mark.open(QIODevice::WriteOnly)) {
      *error = QStringLiteral("cannot write in %1").arg(dataDir);
      return false;
    }
  }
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

QString EmbeddedService::siteUrl() const { return m_server ? QString::fromStdString(m_server->siteUrl()) : QString(); }

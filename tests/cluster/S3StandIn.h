#pragma once

// The S3 stand-in (s3rver from npm, installed under the build folder) on a free port of
// 127.0.0.1 with one bucket; stopped when the test ends. Its keys are s3rver's fixed ones. It
// knows the access key but does not check SigV4 signatures themselves.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>

class S3StandIn {
public:
  static constexpr const char *Bucket = "charts";
  static constexpr const char *AccessKey = "S3RVER";
  static constexpr const char *SecretKey = "S3RVER";

  S3StandIn() {
    QTcpServer probe;
    if (!dir_.isValid() || !probe.listen(QHostAddress::LocalHost, 0))
      return;
    port_ = probe.serverPort();
    probe.close();
    // To a file: a pipe nobody reads while the test waits on its own work would stall the server.
    proc_.setProcessChannelMode(QProcess::MergedChannels);
    proc_.setStandardOutputFile(dir_.filePath(QStringLiteral("log")));
    proc_.start(QStringLiteral("node"),
                {QStringLiteral(S3RVER_DIR "/node_modules/s3rver/bin/s3rver.js"), QStringLiteral("-d"), dir_.path(),
                 QStringLiteral("-a"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port_),
                 QStringLiteral("--configure-bucket"), QLatin1StringView(Bucket)});
    // Its first line says it listens; a bounded wait for it.
    for (int i = 0; i < 100 && proc_.state() != QProcess::NotRunning && !log().contains("listening"); ++i)
      proc_.waitForFinished(100);
    ok_ = log().contains("listening");
  }
  ~S3StandIn() {
    proc_.kill();
    proc_.waitForFinished(5000);
  }

  bool ok() const { return ok_; }
  QString bucketUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(port_).arg(QLatin1StringView(Bucket));
  }
  QByteArray log() const {
    QFile f(dir_.filePath(QStringLiteral("log")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The stored objects by key, oldest first (by the time the stand-in wrote each one).
  QStringList keysInOrder() const {
    const QString root = dir_.filePath(QLatin1StringView(Bucket));
    QList<std::pair<qint64, QString>> found;
    QDirIterator it(root, {QStringLiteral("*._S3rver_object")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString f = it.next();
      QString key = QDir(root).relativeFilePath(f);
      key.chop(int(qstrlen("._S3rver_object")));
      struct stat st {};
      ::stat(QFile::encodeName(f).constData(), &st);
      found.append({qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, key});
    }
    std::sort(found.begin(), found.end());
    QStringList out;
    for (const auto &[when, key] : found)
      out << key;
    return out;
  }

private:
  QTemporaryDir dir_;
  QProcess proc_;
  int port_ = 0;
  bool ok_ = false;
};

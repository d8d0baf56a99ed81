#pragma once

// A PostgreSQL server of a test's own: a fresh cluster in a temporary folder, on a free port of
// 127.0.0.1, with a password for its one role, stopped and removed when the test ends. PostgreSQL
// refuses to run as root; as root the cluster belongs to the "postgres" account that Debian's
// package creates, and its programs run through runuser.

#include <libpq-fe.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

#include <memory>
#include <string>

class PgServer {
public:
  static constexpr const char *Role = "fishchart";
  static constexpr const char *Password = "pg-S3cret-in-the-address";

  PgServer() { started_ = start(); }
  ~PgServer() {
    if (started_)
      run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), data_, QStringLiteral("-m"), QStringLiteral("immediate"),
                                     QStringLiteral("-w"), QStringLiteral("stop")});
  }
  PgServer(const PgServer &) = delete;
  PgServer &operator=(const PgServer &) = delete;

  bool ok() const { return started_; }
  QString error() const { return error_; }
  int port() const { return port_; }

  // The address of a database on this server, with the password in it.
  std::string url(const std::string &db = "postgres") const {
    return "postgresql://" + std::string(Role) + ':' + Password + "@127.0.0.1:" + std::to_string(port_) + '/' + db;
  }

  // A fresh, empty database.
  std::string newDatabase() {
    const std::string name = "t" + std::to_string(++databases_);
    exec(url(), "CREATE DATABASE " + name);
    return url(name);
  }

  // One statement; the first value of its result, or "ERROR …".
  static std::string exec(const std::string &url, const std::string &sql) {
    PGconn *c = PQconnectdb(url.c_str());
    std::string out;
    if (PQstatus(c) != CONNECTION_OK) {
      out = "ERROR " + std::string(PQerrorMessage(c));
    } else {
      PGresult *r = PQexec(c, sql.c_str());
      const auto st = PQresultStatus(r);
      if (st == PGRES_TUPLES_OK && PQntuples(r) > 0)
        out = PQgetvalue(r, 0, 0);
      else if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
        out = "ERROR " + std::string(PQresultErrorMessage(r));
      PQclear(r);
    }
    PQfinish(c);
    return out;
  }

private:
  bool start() {
    if (!dir_.isValid())
      return fail(QStringLiteral("no temporary folder"));
    bin_ = findBin();
    if (bin_.isEmpty())
      return fail(QStringLiteral("PostgreSQL's programs are missing (scripts/setup.sh installs postgresql)"));
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
      return fail(QStringLiteral("no free port"));
    port_ = probe.serverPort();
    probe.close();
    data_ = dir_.path() + QStringLiteral("/data");
    QFile pw(dir_.path() + QStringLiteral("/pw"));
    if (!pw.open(QIODevice::WriteOnly) || pw.write(Password) < 0)
      return fail(QStringLiteral("cannot write the password file"));
    pw.close();
    if (::geteuid() == 0) {
      const passwd *pg = ::getpwnam("postgres");
      if (!pg)
        return fail(QStringLiteral("no postgres account to run the server as"));
      owner_ = QStringLiteral("postgres");
      for (const QString &p : {dir_.path(), pw.fileName()})
        if (::chown(QFile::encodeName(p).constData(), pg->pw_uid, pg->pw_gid) != 0)
          return fail(QStringLiteral("cannot hand the folder to postgres"));
    }
    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), data_, QStringLiteral("-U"), QLatin1StringView(Role), QStringLiteral("--pwfile"),
              pw.fileName(), QStringLiteral("--auth"), QStringLiteral("scram-sha-256"), QStringLiteral("-E"),
              QStringLiteral("UTF8"), QStringLiteral("--no-sync")}))
      return false;
    const QString options = QStringLiteral("-c listen_addresses=127.0.0.1 -c port=%1 -c unix_socket_directories=%2 "
                                           "-c fsync=off -c max_connections=200")
                                .arg(port_)
                                .arg(dir_.path());
    if (!run(QStringLiteral("pg_ctl"),
             {QStringLiteral("-D"), data_, QStringLiteral("-o"), options, QStringLiteral("-l"),
              dir_.path() + QStringLiteral("/log"), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
              QStringLiteral("start")}))
      return false;
    return true;
  }

  static QString findBin() {
    for (const QString &dir : QDir(QStringLiteral("/usr/lib/postgresql"))
                                  .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed))
      if (QFile::exists(QStringLiteral("/usr/lib/postgresql/%1/bin/initdb").arg(dir)))
        return QStringLiteral("/usr/lib/postgresql/%1/bin").arg(dir);
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    return onPath.isEmpty() ? QString() : QFileInfo(onPath).absolutePath();
  }
  bool run(const QString &program, QStringList args) {
    QString exe = bin_ + u'/' + program;
    if (!owner_.isEmpty()) {
      args.prepend(exe);
      args.prepend(QStringLiteral("--"));
      args.prepend(owner_);
      args.prepend(QStringLiteral("-u"));
      exe = QStringLiteral("runuser");
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(dir_.path());
    p.start(exe, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
      fail(program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll()));
      return false;
    }
    return true;
  }
  bool fail(const QString &why) {
    error_ = why;
    return false;
  }

  QTemporaryDir dir_;
  QString bin_, data_, owner_, error_;
  int port_ = 0;
  int databases_ = 0;
  bool started_ = false;
};

#include "LoopbackPeer.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr const char *LISTENING = "0A";

QByteArray portText(quint16 port) { return ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0'); }

// The inode of the socket on port `local` connected to port `remote` (or, with
// no remote port, listening on `local`), from a table of /proc/net
// ("0100007F:1F90" is 127.0.0.1:8080). "0" for a connection still waiting to
// be accepted, which no process holds yet.
QByteArray socketInode(const QString &table, quint16 local, quint16 remote) {
  QFile f(table);
  if (!f.open(QIODevice::ReadOnly))
    return {};
  const QByteArray localPort = portText(local), remotePort = portText(remote);
  f.readLine(); // the heading
  while (!f.atEnd()) {
    const QList<QByteArray> fields = f.readLine().simplified().split(' ');
    if (fields.size() > 9 && fields[1].endsWith(localPort) &&
        (remote ? fields[2].endsWith(remotePort) : fields[3] == LISTENING))
      return fields[9];
  }
  return {};
}

QByteArray inodeOf(quint16 local, quint16 remote) {
  const QByteArray inode = socketInode(QStringLiteral("/proc/net/tcp"), local, remote);
  return inode.isEmpty() ? socketInode(QStringLiteral("/proc/net/tcp6"), local, remote) : inode;
}

qint64 holderOf(const QByteArray &inode) {
  const QByteArray link = "socket:[" + inode + ']';
  const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString &pid : processes) {
    bool number = false;
    const qint64 id = pid.toLongLong(&number);
    if (!number)
      continue;
    const QByteArray fds = "/proc/" + pid.toLatin1() + "/fd";
    DIR *dir = ::opendir(fds.constData());
    if (!dir)
      continue;
    bool found = false;
    while (dirent *entry = ::readdir(dir)) {
      char target[64];
      const QByteArray path = fds + '/' + entry->d_name;
      const ssize_t n = ::readlink(path.constData(), target, sizeof target);
      if (n == link.size() && link == QByteArrayView(target, n)) {
        found = true;
        break;
      }
    }
    ::closedir(dir);
    if (found)
      return id;
  }
  return 0;
}
} // namespace

qint64 LoopbackPeer::processOf(quint16 localPort, quint16 remotePort) {
  // The peer's socket is bound to our remote port and connected to our local
  // one; until the peer accepts it, the process listening on that port.
  QByteArray inode = inodeOf(remotePort, localPort);
  if (inode.isEmpty() || inode == "0")
    inode = inodeOf(remotePort, 0);
  return inode.isEmpty() || inode == "0" ? 0 : holderOf(inode);
}

bool LoopbackPeer::isWorking(qint64 pid) {
  const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
  for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile f(tasks + u'/' + task + QStringLiteral("/stat"));
    if (!f.open(QIODevice::ReadOnly))
      continue;
    // "pid (name) S ...": the state follows the name, which may hold blanks.
    const QByteArray stat = f.readAll();
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0 || close + 2 >= stat.size())
      continue;
    const char state = stat[close + 2];
    if (state == 'R' || state == 'D')
      return true;
  }
  return false;
}

} // namespace platform

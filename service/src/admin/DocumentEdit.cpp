/*
 * Runs a caller's change function over a stored file's bytes and writes back the bytes it hands
 * over. The in-process mutex, then the lock file, are held until the function returns, so the
 * change function must not edit the same file again: a std::mutex cannot be locked twice by one
 * thread.
 */
#include "DocumentEdit.h"

#include <QFile>
#include <QLockFile>
#include <QSaveFile>

#include <map>
#include <memory>
#include <mutex>

namespace fishchart::service::admin {

namespace {

constexpr qint64 MaxDocumentBytes = 64 * 1024 * 1024;

std::mutex &fileLock(const std::filesystem::path &file) {
  static std::mutex tableMutex;
  static std::map<std::string, std::unique_ptr<std::mutex>> locks;
  std::lock_guard lock(tableMutex);
  // Entries stay for the life of the process, so the returned reference remains valid after
  // tableMutex is released.
  auto &m = locks[file.lexically_normal().string()];
  if (!m)
    m = std::make_unique<std::mutex>();
  return *m;
}

} // namespace

bool editDocument(const std::filesystem::path &file,
                  const std::function<bool(const QByteArray &, QByteArray *, QString *)> &change, QString *why,
                  bool mayBeMissing) {
  std::lock_guard lock(fileLock(file));
  const QString path = QString::fromStdString(file.string());
  // The daily ingest rewrites the same documents from another process.
  QLockFile across(path + QStringLiteral(".lock"));
  if (!across.tryLock(10000)) {
    *why = QStringLiteral("The region's document is being updated; try again.");
    return false;
  }
  QByteArray doc;
  QFile in(path);
  // A required file that is missing goes on to open(), whose failure gives the read error.
  if (in.exists() || !mayBeMissing) {
    if (!in.open(QIODevice::ReadOnly) || in.size() > MaxDocumentBytes) {
      *why = QStringLiteral("The region's document cannot be read.");
      return false;
    }
    doc = in.readAll();
    in.close();
  }
  QByteArray next;
  if (!change(doc, &next, why))
    return false;
  QSaveFile save(path);
  // Until commit() the old file stays in place; an early return drops the temporary one.
  if (!save.open(QIODevice::WriteOnly) || save.write(next) != next.size() || !save.commit()) {
    *why = QStringLiteral("The region's document cannot be written.");
    return false;
  }
  return true;
}

} // namespace fishchart::service::admin

/*
 * Holds the catches in memory in step with one file for each on disk. load() and open() fill the
 * list from the folder, sorted with newerFirst; add(), update() and remove() change the file first
 * and the list only once that has worked, then emit changed(). Removed catches wait in m_removed,
 * a stack that undoRemove() empties from its end by way of add().
 */
#include "catchlog/CatchLog.h"

#include "catchlog/CatchFile.h"
#include "services/ManageFile.h"
#include "shell/DebugWindow.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {
const QString SUFFIX = QStringLiteral(".catch");

// Equal times fall back to the id, so the order is total. load() sorts by it, and the lower_bound
// calls in add() and update() rely on the list keeping exactly this order.
bool newerFirst(const catchlog::Catch &a, const catchlog::Catch &b) {
  return a.time != b.time ? a.time > b.time : a.id < b.id;
}
} // namespace

using catchlog::Catch;

CatchLog::CatchLog(ManageFile *store, const QString &folder, QObject *parent) :
    QObject(parent), m_store(store), m_folder(folder) {}

QString CatchLog::fileName(const QString &id) const { return m_folder + u'/' + ManageFile::safeName(id) + SUFFIX; }

void CatchLog::load() {
  m_catches.clear();
  m_removed.clear();
  if (m_store) {
    const QDir dir(m_store->fullPath(m_folder));
    for (const QString &name : dir.entryList({u'*' + SUFFIX}, QDir::Files, QDir::Name)) {
      if (ManageFile::isLeftover(name))
        continue;
      QString reason;
      const auto c = catchfile::decode(m_store->readFile(m_folder + u'/' + name, catchfile::MAX_FILE_BYTES), &reason);
      // The name has to be the one fileName() gives for the id inside, because update() and
      // remove() reach the file through the id alone.
      if (!c || fileName(c->id) != m_folder + u'/' + name || contains(c->id)) {
        DebugWindow::write(u"CatchLog::load::" + name + u" passed over: " +
                           (c ? QStringLiteral("its name is not its id") : reason) + u"\n");
        continue;
      }
      m_catches.append(*c);
    }
  }
  std::sort(m_catches.begin(), m_catches.end(), newerFirst);
  emit changed();
}

void CatchLog::open(const QString &folder) {
  m_folder = folder;
  load();
}

QList<Catch> CatchLog::catches(const QString &species) const {
  if (species.isEmpty())
    return m_catches;
  QList<Catch> out;
  for (const Catch &c : m_catches)
    if (c.species.compare(species, Qt::CaseInsensitive) == 0)
      out.append(c);
  return out;
}

std::optional<Catch> CatchLog::find(const QString &id) const {
  const int i = indexOf(id);
  return i < 0 ? std::nullopt : std::optional<Catch>(m_catches[i]);
}

QStringList CatchLog::species() const {
  QStringList out;
  for (const Catch &c : m_catches)
    if (!out.contains(c.species, Qt::CaseInsensitive))
      out.append(c.species);
  out.sort(Qt::CaseInsensitive);
  return out;
}

int CatchLog::indexOf(const QString &id) const {
  for (int i = 0; i < m_catches.size(); ++i)
    if (m_catches[i].id == id)
      return i;
  return -1;
}

bool CatchLog::write(const Catch &c) {
  QString reason;
  if (!catchlog::validate(c, &reason)) {
    DebugWindow::write(u"CatchLog::write::" + reason + u"\n");
    return false;
  }
  return m_store && m_store->saveFile(fileName(c.id), catchfile::encode(c));
}

bool CatchLog::add(Catch c, QString *id) {
  c = catchlog::normalized(std::move(c));
  if (c.id.isEmpty())
    c.id = catchlog::newId();
  // The id is checked before the write, which would otherwise replace the file of the catch
  // already logged.
  if (contains(c.id) || !write(c))
    return false;
  m_catches.insert(std::lower_bound(m_catches.begin(), m_catches.end(), c, newerFirst), c);
  if (id)
    *id = c.id;
  emit changed();
  return true;
}

bool CatchLog::update(const Catch &edited) {
  const Catch c = catchlog::normalized(edited);
  const int i = indexOf(c.id);
  if (i < 0 || !write(c))
    return false;
  // Taken out and inserted anew, since an edited time can move the catch to another place.
  m_catches.removeAt(i);
  m_catches.insert(std::lower_bound(m_catches.begin(), m_catches.end(), c, newerFirst), c);
  emit changed();
  return true;
}

bool CatchLog::remove(const QString &id) {
  const int i = indexOf(id);
  if (i < 0 || !m_store)
    return false;
  const QString path = m_store->fullPath(fileName(id));
  // A file already gone counts as deleted, so its entry can still leave the list.
  if (QFile::exists(path) && !QFile::remove(path)) {
    DebugWindow::write(u"CatchLog::remove::" + path + u" could not be deleted\n");
    return false;
  }
  m_removed.append(m_catches.takeAt(i));
  emit changed();
  return true;
}

bool CatchLog::undoRemove() {
  if (m_removed.isEmpty())
    return false;
  const Catch c = m_removed.last();
  // The catch stays on the stack until it is logged again, so a failed write can be tried once
  // more.
  if (!add(c))
    return false;
  m_removed.removeLast();
  return true;
}

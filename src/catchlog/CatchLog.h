#pragma once

#include "catchlog/Catch.h"

#include <QList>
#include <QObject>
#include <QPointer>

class ManageFile;

// The user's catches, one small file each in a folder of the offline store
// ("<region folder>/catches/<id>.catch"), written through the store's atomic
// write, so a catch killed in its save is there whole or not at all. Nothing
// here leaves the device; only an export the user asks for does.
//
// Ownership: owned by its Qt parent; the store is handed in and must outlive
// it (a store gone makes every change fail).
class CatchLog : public QObject {
  Q_OBJECT
public:
  CatchLog(ManageFile *store, const QString &folder, QObject *parent = nullptr);

  static QString folderOf(const QString &regionFolder) { return regionFolder + QStringLiteral("/catches"); }
  QString folder() const { return m_folder; }

  // Reads every catch file of the folder; a damaged one is passed over with
  // a diagnostic line (and left where it is).
  void load();
  // The log of another folder (a session's log follows the region chosen):
  // what was held, and what was kept for undo, is let go and the folder read.
  void open(const QString &folder);

  // Newest first; with a species, only that species (case ignored).
  QList<catchlog::Catch> catches(const QString &species = QString()) const;
  std::optional<catchlog::Catch> find(const QString &id) const;
  bool contains(const QString &id) const { return indexOf(id) >= 0; }
  // Every species logged, in alphabetical order.
  QStringList species() const;
  int size() const { return int(m_catches.size()); }

  // A catch with no id gets a new one; the note's line breaks become "\n". False (nothing changes) for an id
  // already logged, a catch that is not valid or a write that failed.
  bool add(catchlog::Catch c, QString *id = nullptr);
  // Replaces the logged catch with the same id.
  bool update(const catchlog::Catch &c);
  // Deletes the catch; undoRemove() brings back the last one deleted.
  bool remove(const QString &id);
  bool canUndo() const { return !m_removed.isEmpty(); }
  bool undoRemove();

signals:
  void changed();

private:
  int indexOf(const QString &id) const;
  QString fileName(const QString &id) const;
  bool write(const catchlog::Catch &c);

  QPointer<ManageFile> m_store;
  QString m_folder;
  QList<catchlog::Catch> m_catches;
  QList<catchlog::Catch> m_removed;
};

#pragma once

#include <QList>
#include <QSet>
#include <QString>

class ManageFile;

// How much the offline store holds against its budget, and room made in it
// for a region about to be prepared for the sea. Room comes only from other
// regions' dated images, oldest date first; the region being prepared and
// the files in use are never touched. A date's age is the one its region's
// stored map-data document gives (an image that document no longer lists
// goes first).
//
// Ownership: a value over the store it is handed, which must outlive it.
class StoreBudget {
public:
  struct Region {
    QString folder; // "R" + identifier
    qint64 bytes = 0;
    int datedImages = 0;
  };

  StoreBudget(ManageFile *store, qint64 budgetBytes);

  qint64 budget() const { return m_budget; }
  // Every byte of the store's files and its region folders.
  qint64 usedBytes() const;
  // What the store keeps, one row per region folder.
  QList<Region> regions() const;
  // Drops other regions' oldest dated images until `needed` more bytes fit.
  // `keepFolder` is the region being prepared; `inUse` holds store names
  // that are being shown or written. Returns whether the bytes now fit.
  bool makeRoom(qint64 needed, const QString &keepFolder, const QSet<QString> &inUse);
  // The store names makeRoom() dropped, in order.
  QStringList dropped() const { return m_dropped; }

private:
  ManageFile *m_store;
  qint64 m_budget;
  QStringList m_dropped;
};

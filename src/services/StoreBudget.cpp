#include "StoreBudget.h"

#include "ManageFile.h"
#include "MapRequest.h"
#include "Paths.h"
#include "XmlDocument.h"

#include "shell/DebugWindow.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <algorithm>

namespace {
qint64 bytesUnder(const QString &path) {
  qint64 total = 0;
  QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    total += it.fileInfo().size();
  }
  return total;
}

// The date of each dated image file name ("L_SST20270103.png") as the
// region's stored document lists it; an image it does not list is absent.
QHash<QString, QDate> datesOf(ManageFile *store, const QString &folder) {
  QHash<QString, QDate> dates;
  QFile file(store->fullPath(folder + u'/' + Paths::OFFLINE_MAP_REQUEST_FILENAME));
  if (file.size() > ManageFile::MAX_DOCUMENT_BYTES || !file.open(QIODevice::ReadOnly))
    return dates;
  std::optional<QDomDocument> parsed = xmldoc::parse(file.readAll());
  if (!parsed)
    return dates;
  const QDomDocument &document = *parsed;
  for (const auto &[family, section] : MapRequest::datedSections()) {
    QDomElement list = document.documentElement().firstChildElement(section);
    for (QDomElement e = list.firstChildElement(QStringLiteral("date")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("date"))) {
      QString text = e.text().simplified();
      QDate date = QLocale::c().toDate(text, QStringLiteral("ddd, MMM dd yyyy"));
      if (!date.isValid())
        date = QDate::fromString(e.attribute(QStringLiteral("id")), QStringLiteral("yyyyMMdd"));
      // A date the document names in neither form sorts with the oldest.
      dates.insert(ManageFile::safeName(u"L_" + family + e.attribute(QStringLiteral("id")) + u".png"),
                   date.isValid() ? date : QDate(1, 1, 1));
    }
  }
  return dates;
}

bool isRegionFolder(const QString &name) { return name.startsWith(u'R'); }
} // namespace

StoreBudget::StoreBudget(ManageFile *store, qint64 budgetBytes) : m_store(store), m_budget(budgetBytes) {}

qint64 StoreBudget::usedBytes() const {
  if (!m_store)
    return 0;
  // The store's own files and its region folders; a folder of anything else
  // that shares the directory (the embedded service's data) is not the store's.
  QDir dir(m_store->storeDirectory());
  qint64 total = 0;
  for (const QFileInfo &f : dir.entryInfoList(QDir::Files | QDir::Hidden))
    total += f.size();
  for (const Region &r : regions())
    total += r.bytes;
  return total;
}

QList<StoreBudget::Region> StoreBudget::regions() const {
  QList<Region> rows;
  if (!m_store)
    return rows;
  QDir dir(m_store->storeDirectory());
  for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    if (!isRegionFolder(name))
      continue;
    Region row{name, bytesUnder(dir.filePath(name)), 0};
    row.datedImages =
        int(QDir(dir.filePath(name + u"/images")).entryList({QStringLiteral("L_*.png")}, QDir::Files).size());
    rows << row;
  }
  return rows;
}

bool StoreBudget::makeRoom(qint64 needed, const QString &keepFolder, const QSet<QString> &inUse) {
  m_dropped.clear();
  if (!m_store)
    return false;
  qint64 used = usedBytes();
  if (used + needed <= m_budget)
    return true;
  struct Candidate {
    QString name;
    QDate date;
    qint64 bytes;
  };
  QList<Candidate> candidates;
  QDir dir(m_store->storeDirectory());
  for (const QString &folder : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    if (!isRegionFolder(folder) || folder == keepFolder)
      continue;
    const QHash<QString, QDate> dates = datesOf(m_store, folder);
    const QFileInfoList files =
        QDir(dir.filePath(folder + u"/images")).entryInfoList({QStringLiteral("L_*.png")}, QDir::Files);
    for (const QFileInfo &file : files) {
      const QString name = folder + u"/images/" + file.fileName();
      if (inUse.contains(name))
        continue;
      candidates.append({name, dates.value(file.fileName(), QDate(1, 1, 1)), file.size()});
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate &a, const Candidate &b) { return a.date < b.date; });
  for (const Candidate &c : candidates) {
    if (used + needed <= m_budget)
      break;
    if (!QFile::remove(m_store->fullPath(c.name))) {
      DebugWindow::write(u"\nStoreBudget::makeRoom::could not remove " + c.name);
      continue;
    }
    used -= c.bytes;
    m_dropped << c.name;
  }
  return used + needed <= m_budget;
}

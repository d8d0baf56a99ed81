#pragma once

#include <QDomDocument>
#include <QString>

#include <optional>

// What every document the offline store keeps has in common, whoever fetches
// it: offline, the stored copy stands in for the service's; online, a good
// reply is written to the store before it is used (a failed one never
// replaces the copy). Only OfflineMode decides which. A value: it holds the
// store name alone. Without a store (none made yet) nothing is read or kept.
class StoredDocument {
public:
  explicit StoredDocument(QString storeName) : m_storeName(std::move(storeName)) {}

  const QString &storeName() const { return m_storeName; }
  // Whether the store holds a copy.
  bool isStored() const;
  // Offline, the stored copy (none when it is missing or unreadable); online, none.
  std::optional<QDomDocument> offlineCopy() const;
  // Online, writes a fetched document to the store; offline, keeps nothing.
  void keep(const std::optional<QDomDocument> &document) const;

private:
  QString m_storeName;
};

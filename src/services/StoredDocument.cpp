#include "StoredDocument.h"

#include "ManageFile.h"

#include "shell/Global.h"

bool StoredDocument::isStored() const { return ManageFile::inst && ManageFile::inst->IsFileExist(m_storeName); }

std::optional<QDomDocument> StoredDocument::offlineCopy() const {
  if (!Global::OfflineMode || !ManageFile::inst)
    return std::nullopt;
  return ManageFile::inst->readXmlFile(m_storeName);
}

void StoredDocument::keep(const std::optional<QDomDocument> &document) const {
  if (!Global::OfflineMode && ManageFile::inst)
    ManageFile::inst->saveXMLFile(m_storeName, document);
}

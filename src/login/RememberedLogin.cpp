/*
 * Reads and writes the small login document through ManageFile, and reports failure by an empty
 * optional or false when there is no ManageFile instance.
 */
#include "RememberedLogin.h"

#include "services/ManageFile.h"
#include "services/Paths.h"

#include <QDomDocument>

std::optional<RememberedLogin> RememberedLogin::read() {
  if (!ManageFile::inst)
    return std::nullopt;
  std::optional<QDomDocument> doc = ManageFile::inst->readXmlFile(Paths::OFFLINE_AUTH_FILENAME);
  if (!doc || doc->documentElement().isNull())
    return std::nullopt;
  QDomElement root = doc->documentElement();
  // A missing child element gives an empty string, not a failure, so callers must check username
  // for emptiness themselves.
  return RememberedLogin{root.firstChildElement(QStringLiteral("username")).text(),
                         root.firstChildElement(QStringLiteral("password")).text()};
}

bool RememberedLogin::write(const QString &username) {
  if (!ManageFile::inst)
    return false;
  QDomDocument doc;
  QDomElement root = doc.createElement(QStringLiteral("login"));
  doc.appendChild(root);
  QDomElement user = doc.createElement(QStringLiteral("username"));
  user.appendChild(doc.createTextNode(username));
  root.appendChild(user);
  // The whole file is replaced, so any write also wipes a password an older file held; an empty
  // username clears both values.
  root.appendChild(doc.createElement(QStringLiteral("password")));
  return ManageFile::inst->saveXMLFile(Paths::OFFLINE_AUTH_FILENAME, doc);
}

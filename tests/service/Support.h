#pragma once

// Shared helpers of the service tests: XML parsing and files of a data directory.

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QMap>
#include <QString>

#include <string>

inline QDomDocument parseXml(const std::string &body, QString *error = nullptr) {
  QDomDocument doc;
  QString msg;
  if (!doc.setContent(QByteArray(body.data(), qsizetype(body.size())), &msg) && error)
    *error = msg.isEmpty() ? QStringLiteral("empty") : msg;
  return doc;
}

inline QString childText(const QDomElement &e, const QString &name) { return e.firstChildElement(name).text(); }

inline QList<QDomElement> kids(const QDomElement &e, const QString &name) {
  QList<QDomElement> out;
  for (QDomElement c = e.firstChildElement(name); !c.isNull(); c = c.nextSiblingElement(name))
    out << c;
  return out;
}

// Relative path -> content hash of every file under dir.
inline QMap<QString, QByteArray> fileHashes(const QString &dir) {
  QMap<QString, QByteArray> out;
  QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    QFile file(f);
    if (file.open(QIODevice::ReadOnly))
      out.insert(QDir(dir).relativeFilePath(f), QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1));
  }
  return out;
}

// Decimal degrees of a bound text such as N.33.15.30 (west and south negative).
inline double boundDegrees(const QString &text) {
  const QStringList f = text.split(u'.');
  double v = f.value(1).toDouble() + f.value(2).toDouble() / 60 + f.value(3).toDouble() / 3600;
  return f.value(0) == u"W" || f.value(0) == u"S" ? -v : v;
}

#include "S3Mirror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace fishchart::ingest {

namespace {

std::string contentType(const QString &name) {
  const QString ext = name.section(u'.', -1).toLower();
  if (ext == u"png")
    return "image/png";
  if (ext == u"jpg" || ext == u"jpeg")
    return "image/jpeg";
  if (ext == u"html" || ext == u"htm")
    return "text/html; charset=utf-8";
  if (ext == u"css")
    return "text/css; charset=utf-8";
  if (ext == u"xml")
    return "text/xml; charset=utf-8";
  return "application/octet-stream";
}

} // namespace

bool S3Mirror::isPicture(const QString &name) {
  const QString ext = name.section(u'.', -1).toLower();
  return ext == u"png" || ext == u"jpg" || ext == u"jpeg";
}

QStringList S3Mirror::files(const QString &folder, bool pictures) const {
  const QDir root(publicDir_);
  QStringList out;
  // Hidden files (the writers' temporary ones among them) are never published.
  QDirIterator it(folder.isEmpty() ? publicDir_ : root.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString rel = root.relativeFilePath(it.next());
    if (isPicture(rel) == pictures && !rel.startsWith(u"..") && !rel.contains(QStringLiteral("/.")))
      out << rel;
  }
  out.sort();
  return out;
}

bool S3Mirror::upload(const QStringList &relative, QString *error) {
  for (const QString &rel : relative) {
    QFile f(QDir(publicDir_).filePath(rel));
    if (!f.open(QIODevice::ReadOnly)) {
      *error = QStringLiteral("cannot read %1").arg(f.fileName());
      return false;
    }
    const QByteArray bytes = f.readAll();
    const std::string key = rel.toStdString();
    std::string why;
    const auto stored = bucket_.etag(key, &why);
    if (stored && *stored == QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString())
      continue;
    if (!bucket_.put(key, bytes.toStdString(), contentType(rel), &why)) {
      *error = QString::fromStdString(why);
      return false;
    }
  }
  return true;
}

bool S3Mirror::remove(const QStringList &relative, QString *error) {
  for (const QString &rel : relative) {
    std::string why;
    if (!bucket_.remove(rel.toStdString(), &why)) {
      *error = QString::fromStdString(why);
      return false;
    }
  }
  return true;
}

} // namespace fishchart::ingest

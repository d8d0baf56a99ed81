#include "Reports.h"

#include "Html.h"

#include <QCryptographicHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace fishchart::service::admin {

QString WrittenReport::fingerprint() const {
  const QString all = (QStringList{title, content} + images).join(QChar(0));
  return QString::fromLatin1(QCryptographicHash::hash(all.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

bool readReports(const QByteArray &doc, std::vector<WrittenReport> *out) {
  out->clear();
  if (doc.trimmed().isEmpty())
    return true;
  QXmlStreamReader r(doc);
  if (!r.readNextStartElement())
    return false;
  while (r.readNextStartElement()) {
    if (r.name() != u"item") {
      r.skipCurrentElement();
      continue;
    }
    WrittenReport report;
    while (r.readNextStartElement()) {
      if (r.name() == u"title") {
        report.title = r.readElementText(QXmlStreamReader::IncludeChildElements);
      } else if (r.name() == u"content") {
        report.content = r.readElementText(QXmlStreamReader::IncludeChildElements);
      } else if (r.name() == u"images") {
        while (r.readNextStartElement()) {
          if (r.name() == u"image")
            report.images << r.readElementText().trimmed();
          else
            r.skipCurrentElement();
        }
      } else {
        r.skipCurrentElement();
      }
    }
    out->push_back(report);
  }
  while (!r.atEnd())
    r.readNext();
  return !r.hasError();
}

QByteArray reportsDocument(const std::vector<WrittenReport> &reports) {
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.writeStartDocument();
  w.writeStartElement(QStringLiteral("reports"));
  for (const WrittenReport &report : reports) {
    w.writeStartElement(QStringLiteral("item"));
    w.writeTextElement(QStringLiteral("title"), report.title);
    w.writeTextElement(QStringLiteral("content"), report.content);
    w.writeStartElement(QStringLiteral("images"));
    for (const QString &image : report.images)
      w.writeTextElement(QStringLiteral("image"), image);
    w.writeEndElement();
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndDocument();
  return out;
}

bool withSafeReports(const QByteArray &doc, QByteArray *out) {
  // Depth 2 is an item of the document, 3 its parts.
  return withSafeText(doc, out, [](int depth, QStringView, QStringView name) {
    return depth == 3 && name == u"content";
  });
}

} // namespace fishchart::service::admin

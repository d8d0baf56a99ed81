#include "XmlDocument.h"

#include <QXmlStreamReader>

namespace xmldoc {

namespace {
// QDomDocument takes seconds on absurdly nested input; refuse it first.
bool depthWithinLimit(const QString &text, QString *error) {
  QXmlStreamReader reader(text);
  int depth = 0;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
    case QXmlStreamReader::StartElement:
      if (++depth > MAX_DEPTH) {
        if (error)
          *error = QStringLiteral("document nested deeper than %1 levels").arg(MAX_DEPTH);
        return false;
      }
      break;
    case QXmlStreamReader::EndElement: --depth; break;
    default: break;
    }
  }
  // Well-formedness is left to the full parse, which gives the better message.
  return true;
}
} // namespace

std::optional<QDomDocument> parse(const QString &text, QString *error) {
  if (text.trimmed().isEmpty())
    return QDomDocument();
  if (!depthWithinLimit(text, error))
    return std::nullopt;
  QDomDocument doc;
  QString message;
  int line = 0, column = 0;
  if (!doc.setContent(text, &message, &line, &column)) {
    if (error)
      *error = QStringLiteral("%1 at line %2, column %3").arg(message).arg(line).arg(column);
    return std::nullopt;
  }
  return doc;
}

std::optional<QDomDocument> parse(const QByteArray &bytes, QString *error) {
  return parse(QString::fromUtf8(bytes), error);
}

} // namespace xmldoc

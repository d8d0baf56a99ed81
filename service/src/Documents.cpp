#include "Documents.h"

#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace fishchart::service::docs {

namespace {

QByteArray simpleDocument(const QString &root, const QString &status, const QString &message) {
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.writeStartDocument();
  w.writeStartElement(root);
  w.writeTextElement(QStringLiteral("status"), status);
  w.writeTextElement(QStringLiteral("message"), message);
  w.writeEndElement();
  w.writeEndDocument();
  return out;
}

bool isTextAddress(QStringView element) { return element == u"layer" || element == u"image" || element == u"link"; }

} // namespace

QByteArray errorDocument(const QString &message) {
  return simpleDocument(QStringLiteral("response"), QStringLiteral("false"), message);
}

QByteArray loginDocument(bool success, const QString &message) {
  return simpleDocument(QStringLiteral("login"), success ? QStringLiteral("success") : QStringLiteral("failure"),
                        message);
}

QString fullAddress(const QString &value, const QString &publicUrl) {
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
  const QString v = value.trimmed();
  if (v.isEmpty() || v.startsWith(u'/') || scheme.match(v).hasMatch())
    return value;
  return publicUrl + QString::fromLatin1(QUrl::toPercentEncoding(v, "/"));
}

bool withFullAddresses(const QByteArray &stored, const QString &publicUrl, QByteArray *out) {
  QXmlStreamReader r(stored);
  QByteArray result;
  QXmlStreamWriter w(&result);
  bool collecting = false; // inside an element whose text is an address
  QString text;
  while (!r.atEnd()) {
    r.readNext();
    if (r.hasError())
      break;
    switch (r.tokenType()) {
    case QXmlStreamReader::StartElement:
      if (collecting) { // not a plain address after all: keep it as it stands
        w.writeCharacters(text);
        collecting = false;
      }
      if (r.name() == u"date" && r.attributes().hasAttribute(QStringLiteral("path"))) {
        w.writeStartElement(r.qualifiedName().toString());
        for (const auto &ns : r.namespaceDeclarations())
          w.writeNamespace(ns.namespaceUri().toString(), ns.prefix().toString());
        for (const auto &a : r.attributes()) {
          const QString value =
              a.name() == u"path" ? fullAddress(a.value().toString(), publicUrl) : a.value().toString();
          w.writeAttribute(a.qualifiedName().toString(), value);
        }
      } else {
        w.writeCurrentToken(r);
      }
      if (isTextAddress(r.name())) {
        collecting = true;
        text.clear();
      }
      break;
    case QXmlStreamReader::Characters:
      if (collecting)
        text += r.text();
      else
        w.writeCurrentToken(r);
      break;
    case QXmlStreamReader::EndElement:
      if (collecting) {
        w.writeCharacters(fullAddress(text, publicUrl));
        collecting = false;
      }
      w.writeCurrentToken(r);
      break;
    default:
      if (collecting) {
        w.writeCharacters(text);
        collecting = false;
      }
      w.writeCurrentToken(r);
      break;
    }
  }
  if (r.hasError())
    return false;
  *out = result;
  return true;
}

bool animationReply(const QByteArray &index, const QString &type, int days, const QString &publicUrl, QByteArray *out) {
  QXmlStreamReader r(index);
  struct Frame {
    QString address, date, time;
  };
  std::vector<std::vector<Frame>> frames; // per day, oldest day first
  QString day;
  bool typeMatches = false;
  while (!r.atEnd()) {
    r.readNext();
    if (!r.isStartElement())
      continue;
    if (r.name() == u"animation") {
      typeMatches = r.attributes().value(QStringLiteral("type")) == type;
    } else if (r.name() == u"day") {
      frames.emplace_back();
      day = r.attributes().value(QStringLiteral("date")).toString();
    } else if (r.name() == u"frame" && !frames.empty()) {
      const QString time = r.attributes().value(QStringLiteral("time")).toString();
      frames.back().push_back({r.readElementText().trimmed(), day, time});
    }
  }
  if (r.hasError() || !typeMatches)
    return false;

  QByteArray result;
  QXmlStreamWriter w(&result);
  w.setAutoFormatting(true);
  w.writeStartDocument();
  w.writeStartElement(QStringLiteral("animation"));
  w.writeTextElement(QStringLiteral("status"), QStringLiteral("true"));
  w.writeStartElement(QStringLiteral("layers"));
  const std::size_t first = frames.size() > std::size_t(days) ? frames.size() - std::size_t(days) : 0;
  for (std::size_t d = first; d < frames.size(); ++d)
    for (const Frame &f : frames[d]) {
      // The frame's day and hour, where the index gives them, for the player to show.
      w.writeStartElement(QStringLiteral("layer"));
      if (!f.date.isEmpty())
        w.writeAttribute(QStringLiteral("date"), f.date);
      if (!f.time.isEmpty())
        w.writeAttribute(QStringLiteral("time"), f.time);
      w.writeCharacters(fullAddress(f.address, publicUrl));
      w.writeEndElement();
    }
  w.writeEndElement();
  w.writeEndElement();
  w.writeEndDocument();
  *out = result;
  return true;
}

} // namespace fishchart::service::docs

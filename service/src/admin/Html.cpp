/*
 * Makes text fit for the places it is shown in. escaped() turns all markup into plain text for the
 * admin pages, and errorOf() and editFormHead() build form pieces with it. safeHtml() lets a short
 * list of tags and links through, and withSafeText() applies it to chosen elements of an XML
 * document, copying the rest token by token.
 */
#include "Html.h"

#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace fishchart::service::admin {

// Both quote marks are replaced too, so the result also fits inside a quoted attribute value. Text
// that already holds entities is escaped again and shows up as it was typed.
QString escaped(const QString &text) {
  QString out;
  out.reserve(text.size() + 16);
  for (const QChar c : text) {
    switch (c.unicode()) {
    case '<': out += QStringLiteral("&lt;"); break;
    case '>': out += QStringLiteral("&gt;"); break;
    case '&': out += QStringLiteral("&amp;"); break;
    case '"': out += QStringLiteral("&quot;"); break;
    case '\'': out += QStringLiteral("&#39;"); break;
    default: out += c;
    }
  }
  return out;
}

bool hasControl(const QString &text, bool allowLines) {
  for (const QChar c : text) {
    const auto u = c.unicode();
    if (allowLines && (u == '\n' || u == '\r' || u == '\t'))
      continue;
    // Catches the codes below 0x20, DEL and Unicode noncharacters; the codes 0x80 to 0x9f pass.
    if (u < 0x20 || u == 0x7f || c.isNonCharacter())
      return true;
  }
  return false;
}

// A field without an entry and one with an empty message both give an empty string.
QString errorOf(const QMap<QString, QString> &errors, const char *field) {
  const QString e = errors.value(QLatin1StringView(field));
  return e.isEmpty() ? QString() : QStringLiteral("<span class=\"field-error\">%1</span>").arg(escaped(e));
}

QString safeHtml(const QString &text) {
  static const QRegularExpression simpleTag(QStringLiteral("<(/?)(b|i|u|p|br)\\s*(/?)>"),
                                            QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression link(QStringLiteral("<a\\s+href\\s*=\\s*\"([^\"<>]{1,2000})\"\\s*>"),
                                       QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression linkEnd(QStringLiteral("</a\\s*>"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression entity(QStringLiteral("&(amp|lt|gt|quot|apos|nbsp|#[0-9]{1,6}|#x[0-9a-fA-F]{1,5});"));
  QString out;
  qsizetype i = 0;
  // Each turn either copies one recognised tag or entity whole and continues behind it, or writes
  // a single character, escaped if need be. The matches are anchored at i; without that they would
  // search ahead and skip the text in between.
  while (i < text.size()) {
    const QChar c = text[i];
    if (c == u'<') {
      if (const auto m =
              simpleTag.match(text, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
          m.hasMatch()) {
        // The tag is rebuilt from its captured parts, which drops inner spaces and lowers the
        // case. A tag with attributes does not match and ends up as visible text.
        out += u'<' + m.captured(1) + m.captured(2).toLower() + m.captured(3) + u'>';
        i += m.capturedLength(0);
        continue;
      }
      if (const auto m =
              link.match(text, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
          m.hasMatch()) {
        // The address as the app will read it: entities in it decoded first.
        QString href = m.captured(1);
        href.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        const QUrl url(href.trimmed(), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        // A link that fails here is not dropped: its "<" is escaped below and the rest follows as
        // text.
        if (url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty()) {
          // The parsed address is written, not the typed one, and escaping it restores the
          // ampersand entities decoded above.
          out += QStringLiteral("<a href=\"") + escaped(url.toString(QUrl::FullyEncoded)) + QStringLiteral("\">");
          i += m.capturedLength(0);
          continue;
        }
      }
      if (const auto m =
              linkEnd.match(text, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
          m.hasMatch()) {
        out += QStringLiteral("</a>");
        i += m.capturedLength(0);
        continue;
      }
      out += QStringLiteral("&lt;");
    } else if (c == u'&') {
      // A listed entity is kept as it is, so text escaped beforehand is not escaped twice; the
      // ampersand in "AT&T" matches none and is escaped.
      if (const auto m =
              entity.match(text, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
          m.hasMatch()) {
        out += m.captured(0);
        i += m.capturedLength(0);
        continue;
      }
      out += QStringLiteral("&amp;");
    } else if (c == u'>') {
      out += QStringLiteral("&gt;");
    } else {
      out += c;
    }
    ++i;
  }
  return out;
}

QString editFormHead(const QString &headingHtml, const QString &formError, const QString &formTag,
                     const QString &csrfField, const QString &region, const QString &label, const QString &fp) {
  // One arg() call with all the values fills the places in a single pass, so a "%1" inside a label
  // or error stays text; chained calls would replace it. headingHtml, formTag, csrfField and
  // region go in as given and must be ready for HTML. The section and the form are left open for
  // the caller to close.
  return QStringLiteral("<section class=\"card\" id=\"form\"><h2>%1</h2>%2%3%4"
                        "<input type=\"hidden\" name=\"region\" value=\"%5\">"
                        "<input type=\"hidden\" name=\"label\" value=\"%6\"><input type=\"hidden\" name=\"fp\" "
                        "value=\"%7\">")
      .arg(headingHtml,
           formError.isEmpty() ? QString() : QStringLiteral("<p class=\"error\">%1</p>").arg(escaped(formError)),
           formTag, csrfField, region, escaped(label), escaped(fp));
}

bool withSafeText(const QByteArray &doc, QByteArray *out, const RichTextPick &isRichText) {
  QXmlStreamReader r(doc);
  QByteArray result;
  QXmlStreamWriter w(&result);
  int depth = 0;
  QString section;
  while (!r.atEnd()) {
    r.readNext();
    if (r.hasError())
      break;
    if (r.isStartElement()) {
      ++depth;
      // Kept until the next depth-2 element starts, so deeper elements are judged by the section
      // they stand in.
      if (depth == 2)
        section = r.name().toString();
      if (isRichText(depth, section, r.name())) {
        w.writeCurrentToken(r);
        // This consumes the element's end tag, which is why the end is written and the depth
        // lowered by hand.
        const QString text = r.readElementText(QXmlStreamReader::IncludeChildElements);
        if (r.hasError())
          break;
        // writeCharacters() escapes the markup once more for XML, so whoever parses the document
        // gets exactly the text safeHtml() returned.
        w.writeCharacters(safeHtml(text));
        w.writeEndElement();
        --depth;
        continue;
      }
    } else if (r.isEndElement()) {
      --depth;
    }
    w.writeCurrentToken(r);
  }
  // A document that breaks off halfway leaves *out unchanged.
  if (r.hasError())
    return false;
  *out = result;
  return true;
}

} // namespace fishchart::service::admin

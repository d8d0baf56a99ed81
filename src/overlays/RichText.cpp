#include "RichText.h"

#include "platform/HtmlNesting.h"
#include "platform/TextField.h"

#include <QTextBoundaryFinder>

namespace overlays {

namespace {
// The longest entity taken as one: "&#x10ffff;" and the named ones fit.
constexpr qsizetype MAX_ENTITY = 10;
// A letter with more accents than this is cut after them.
constexpr qsizetype MAX_CHARACTER = 32;

// The length of the entity at `at`, or 0 when the "&" there starts none.
qsizetype entityLength(const QString &s, qsizetype at) {
  for (qsizetype i = at + 1; i < s.size() && i - at < MAX_ENTITY; ++i) {
    const QChar c = s[i];
    if (c == u';')
      return i > at + 1 ? i - at + 1 : 0;
    if (!c.isLetterOrNumber() && !(c == u'#' && i == at + 1))
      return 0;
  }
  return 0;
}

// The length of the character the reader sees at `at`.
qsizetype characterLength(QStringView s, qsizetype at) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s.mid(at, std::min(s.size() - at, MAX_CHARACTER)));
  const qsizetype end = finder.toNextBoundary();
  return end > 0 ? end : 1;
}
} // namespace

QString richTextLeft(const QString &html, int characters) {
  QString out;
  int shown = 0;
  qsizetype i = 0;
  while (i < html.size()) {
    const QChar c = html[i];
    if (c == u'<') {
      const qsizetype end = html.indexOf(u'>', i);
      if (end > i) {
        if (shown < characters)
          out += html.mid(i, end - i + 1);
        i = end + 1;
        continue;
      }
    }
    if (shown == characters)
      break;
    const qsizetype length = c == u'&' ? std::max<qsizetype>(1, entityLength(html, i)) : characterLength(html, i);
    out += html.mid(i, length);
    i += length;
    ++shown;
  }
  return out;
}

QString richTextPlainLeft(const QString &html, int characters) {
  QString text = html;
  if (html.contains(u'<') || html.contains(u'&')) {
    // Read as a text field reads it, so the text is the one the card shows.
    platform::SafeTextDocument doc;
    doc.setHtml(platform::HtmlNesting::limit(html));
    text = doc.toPlainText();
  }
  // Paragraphs, line breaks and pictures are blanks on one line.
  text.replace(QChar::ObjectReplacementCharacter, u' ');
  text = text.simplified();
  qsizetype end = 0;
  for (int shown = 0; shown < characters && end < text.size(); ++shown)
    end += characterLength(text, end);
  return text.left(end);
}

} // namespace overlays

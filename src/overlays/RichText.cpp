#include "RichText.h"

namespace overlays {

namespace {
// The longest entity taken as one: "&#x10ffff;" and the named ones fit.
constexpr qsizetype MAX_ENTITY = 10;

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
    const qsizetype length = c == u'&' ? std::max<qsizetype>(1, entityLength(html, i)) : 1;
    out += html.mid(i, length);
    i += length;
    ++shown;
  }
  return out;
}

} // namespace overlays

#include "HtmlNesting.h"

#include <QHash>
#include <QList>

namespace platform {

namespace {

// Elements without content: never on the stack.
bool isEmptyElement(QStringView name) {
  static const QStringList names = {QStringLiteral("br"),   QStringLiteral("img"),  QStringLiteral("hr"),
                                    QStringLiteral("meta"), QStringLiteral("link"), QStringLiteral("input"),
                                    QStringLiteral("col"),  QStringLiteral("base"), QStringLiteral("area"),
                                    QStringLiteral("wbr")};
  return names.contains(name);
}

// Elements that HTML closes by itself (the next one, or the end of the
// parent): counting them would make a page of paragraphs look deep.
bool closesItself(QStringView name) {
  static const QStringList names = {QStringLiteral("p"),     QStringLiteral("li"),       QStringLiteral("dt"),
                                    QStringLiteral("dd"),    QStringLiteral("tr"),       QStringLiteral("td"),
                                    QStringLiteral("th"),    QStringLiteral("thead"),    QStringLiteral("tbody"),
                                    QStringLiteral("tfoot"), QStringLiteral("colgroup"), QStringLiteral("caption"),
                                    QStringLiteral("option")};
  return names.contains(name);
}

// The end of the tag that starts at '<' (quotes respected), or -1.
qsizetype tagEnd(const QString &html, qsizetype from) {
  QChar quote;
  for (qsizetype i = from + 1; i < html.size(); ++i) {
    const QChar c = html[i];
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'>') {
      return i;
    }
  }
  return -1;
}

struct Open {
  QString name;
  bool kept;
};

} // namespace

QString HtmlNesting::limit(const QString &html, int maxDepth, int *cut) {
  int dropped = 0;
  QString out;
  out.reserve(html.size());
  QList<Open> stack;
  QHash<QString, int> openCount; // per name, so a stray closing tag costs no search
  qsizetype i = 0;
  while (i < html.size()) {
    const qsizetype lt = html.indexOf(u'<', i);
    if (lt < 0) {
      out += QStringView(html).mid(i);
      break;
    }
    out += QStringView(html).mid(i, lt - i);
    if (html.mid(lt, 4) == QLatin1String("<!--")) {
      const qsizetype end = html.indexOf(QLatin1String("-->"), lt + 4);
      const qsizetype stop = end < 0 ? html.size() : end + 3;
      out += QStringView(html).mid(lt, stop - lt);
      i = stop;
      continue;
    }
    const qsizetype gt = tagEnd(html, lt);
    if (gt < 0) {
      out += QStringView(html).mid(lt);
      break;
    }
    const QStringView tag = QStringView(html).mid(lt, gt - lt + 1);
    i = gt + 1;
    const bool closing = tag.size() > 1 && tag[1] == u'/';
    qsizetype n = closing ? 2 : 1;
    qsizetype start = n;
    while (n < tag.size() && (tag[n].isLetterOrNumber() || tag[n] == u'-' || tag[n] == u':'))
      ++n;
    const QString name = tag.mid(start, n - start).toString().toLower();
    if (name.isEmpty() || isEmptyElement(name)) {
      out += tag; // <!DOCTYPE>, a stray '<', or an element without content
      continue;
    }
    // Inside an element that was left out, the ones that close themselves go too.
    const bool inCut = !stack.isEmpty() && !stack.last().kept;
    if (closing) {
      if (closesItself(name) || openCount.value(name) == 0) {
        if (inCut)
          ++dropped;
        else
          out += tag;
        continue;
      }
      // Close up to the element of that name; those above it end with it.
      while (!stack.isEmpty()) {
        Open top = stack.takeLast();
        --openCount[top.name];
        if (top.name == name) {
          if (top.kept)
            out += tag;
          else
            ++dropped;
          break;
        }
      }
      continue;
    }
    const bool selfClosed = tag.size() > 2 && tag[tag.size() - 2] == u'/';
    if (closesItself(name) || selfClosed) {
      if (inCut)
        ++dropped;
      else
        out += tag;
      continue;
    }
    const bool deep = stack.size() >= maxDepth;
    stack.append({name, !deep});
    ++openCount[name];
    if (deep)
      ++dropped;
    else
      out += tag;
  }
  if (cut)
    *cut = dropped;
  return out;
}

} // namespace platform

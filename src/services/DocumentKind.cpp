#include "DocumentKind.h"

#include <QDomElement>

namespace {
// Whether some chain of elements below from follows path[at..].
bool leadsTo(const QDomElement &from, const QStringList &path, qsizetype at) {
  if (at == path.size())
    return true;
  for (QDomElement e = from.firstChildElement(path.at(at)); !e.isNull(); e = e.nextSiblingElement(path.at(at)))
    if (leadsTo(e, path, at + 1))
      return true;
  return false;
}
} // namespace

bool DocumentKind::accepts(const QDomDocument &document, QString *why) const {
  auto fail = [&](const QString &reason) {
    if (why)
      *why = u"not a " + name + u": " + reason;
    return false;
  };
  const QDomElement top = document.documentElement();
  if (top.isNull())
    return fail(QStringLiteral("empty document"));
  if (top.tagName() != root)
    return fail(u"root element <" + top.tagName() + u">");
  for (const QString &need : needs)
    if (!leadsTo(top, need.split(u'/'), 0))
      return fail(u"no " + need);
  return true;
}

// One row per family: the roots the service writes, and what each screen
// cannot do without (the chart its layers, the tide graph its first day).
// A region list, reports and help may list no item.
const DocumentKind &DocumentKind::mapData() {
  static const DocumentKind kind{
      QStringLiteral("map-data document"), QStringLiteral("mapdata"), {QStringLiteral("map/layers/layer")}};
  return kind;
}

const DocumentKind &DocumentKind::regionList() {
  static const DocumentKind kind{QStringLiteral("region list"), QStringLiteral("regions"), {}};
  return kind;
}

const DocumentKind &DocumentKind::tideData() {
  static const DocumentKind kind{QStringLiteral("tide document"), QStringLiteral("tides"), {QStringLiteral("date1")}};
  return kind;
}

const DocumentKind &DocumentKind::reports() {
  static const DocumentKind kind{QStringLiteral("reports document"), QStringLiteral("reports"), {}};
  return kind;
}

const DocumentKind &DocumentKind::help() {
  static const DocumentKind kind{QStringLiteral("help document"), QStringLiteral("help"), {}};
  return kind;
}

const DocumentKind &DocumentKind::configuration() {
  static const DocumentKind kind{QStringLiteral("configuration document"), QStringLiteral("config"), {}};
  return kind;
}

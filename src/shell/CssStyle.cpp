#include "CssStyle.h"

#include "DebugWindow.h"
#include "Events.h"
#include "Global.h"

#include "platform/Http.h"

#include <QRegularExpression>

std::optional<StyleSheet> StyleSheet::parse(const QString &text, QString *error) {
  auto fail = [error](const QString &why) {
    if (error)
      *error = why;
    return std::optional<StyleSheet>();
  };
  QString css = text;
  static const QRegularExpression comment(QStringLiteral(R"(/\*.*?\*/)"),
                                          QRegularExpression::DotMatchesEverythingOption);
  css.remove(comment);
  if (css.contains(u"/*"))
    return fail(QStringLiteral("unclosed comment"));
  StyleSheet sheet;
  qsizetype at = 0;
  while (true) {
    qsizetype open = css.indexOf(u'{', at);
    qsizetype close = css.indexOf(u'}', at);
    if (open < 0) {
      if (close >= 0)
        return fail(QStringLiteral("'}' without '{' at offset %1").arg(close));
      if (!css.mid(at).trimmed().isEmpty())
        return fail(QStringLiteral("selector without a block: %1").arg(css.mid(at).trimmed().left(40)));
      break;
    }
    if (close >= 0 && close < open)
      return fail(QStringLiteral("'}' without '{' at offset %1").arg(close));
    if (close < 0)
      return fail(QStringLiteral("block not closed after offset %1").arg(open));
    if (css.indexOf(u'{', open + 1) >= 0 && css.indexOf(u'{', open + 1) < close)
      return fail(QStringLiteral("'{' inside a block at offset %1").arg(css.indexOf(u'{', open + 1)));
    QStringList selectors = css.mid(at, open - at).split(u',');
    QHash<QString, QString> declarations;
    QStringList order;
    for (const QString &declaration : css.mid(open + 1, close - open - 1).split(u';')) {
      qsizetype colon = declaration.indexOf(u':');
      if (colon < 0)
        continue; // an empty or broken declaration is skipped, as browsers do
      QString property = declaration.left(colon).trimmed().toLower();
      QString value = declaration.mid(colon + 1).trimmed();
      if (property.isEmpty())
        continue;
      if (!declarations.contains(property))
        order << property;
      declarations.insert(property, value);
    }
    for (const QString &raw : selectors) {
      QString name = raw.trimmed().toLower();
      if (name.isEmpty())
        return fail(QStringLiteral("empty selector before offset %1").arg(open));
      if (!sheet.m_rules.contains(name))
        sheet.m_order << name;
      auto &rule = sheet.m_rules[name];
      auto &ruleOrder = sheet.m_propertyOrder[name];
      for (const QString &property : order) {
        if (!rule.contains(property))
          ruleOrder << property;
        rule.insert(property, declarations.value(property));
      }
    }
    at = close + 1;
  }
  return sheet;
}

QString StyleSheet::css() const {
  QString out;
  for (const QString &name : m_order) {
    out += name + u" {";
    const auto &rule = m_rules[name];
    for (const QString &property : m_propertyOrder[name])
      out += u' ' + property + u": " + rule.value(property) + u';';
    out += u" }\n";
  }
  return out;
}

CssStyle::CssStyle(QObject *parent) : QObject(parent) {}

CssStyle::~CssStyle() = default;

void CssStyle::load(const QString &address) {
  if (Global::OfflineMode) {
    parseInto(m_store.read ? m_store.read() : QString());
    emit loadFinished();
    return;
  }
  delete m_reply;
  m_reply = platform::Http::get(platform::Http::toUrl(address), {}, this);
  connect(m_reply, &platform::HttpReply::finished, this, &CssStyle::onReply_EH);
}

void CssStyle::onReply_EH() {
  platform::HttpReply *reply = m_reply;
  m_reply = nullptr;
  reply->deleteLater();
  if (!reply->ok()) {
    bool security = reply->error() == platform::HttpReply::Error::Security;
    const QString &type = security ? CSS_SECURITY_ERROR : CSS_IO_ERROR;
    Events::dispatch(this, UIEvent(type, this));
    DebugWindow::write(u"\n" + type);
    emit loadFinished();
    return;
  }
  QString text = QString::fromUtf8(reply->body());
  if (m_store.write)
    m_store.write(text);
  parseInto(text);
  emit loadFinished();
}

void CssStyle::parseInto(const QString &text) {
  QString error;
  std::optional<StyleSheet> parsed = StyleSheet::parse(text, &error);
  if (!parsed) {
    DebugWindow::write(u"\nCSS_ParseError : " + error);
    return;
  }
  m_sheet = std::move(parsed);
  if (!Global::OfflineMode)
    DebugWindow::write(QStringLiteral("\nCSS Loaded Successfully."));
}

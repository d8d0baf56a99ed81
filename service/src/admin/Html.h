#pragma once

#include <QMap>
#include <QString>

namespace fishchart::service::admin {

// Text shown in a page: every markup character escaped.
QString escaped(const QString &text);

// A form field's value holds control characters (line breaks and tabs allowed when allowLines).
bool hasControl(const QString &text, bool allowLines);
// The message beside a form's field: its error, if it has one.
QString errorOf(const QMap<QString, QString> &errors, const char *field);

// Text the app lays out as rich text, reduced to what it renders safely: b, i,
// u, p and br without attributes, and links to http or https addresses. Any
// other markup, and every stray "<" or "&", reaches the app as plain text.
QString safeHtml(const QString &text);

} // namespace fishchart::service::admin

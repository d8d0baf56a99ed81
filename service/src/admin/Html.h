#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringView>

#include <functional>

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

// The top of an item's edit form: the card, its heading (HTML), the form's
// error line, the opening formTag, the session's token field and the hidden
// fields naming the region, the item's label and the fingerprint the form
// was made from.
QString editFormHead(const QString &headingHtml, const QString &formError, const QString &formTag,
                     const QString &csrfField, const QString &region, const QString &label, const QString &fp);

// A copy of an XML document whose rich-text elements hold only safeHtml()
// of their text; isRichText picks them by their depth (1 the root), the
// name of their depth-2 ancestor (or their own at depth 2) and their own
// name. False when the document does not parse.
using RichTextPick = std::function<bool(int depth, QStringView section, QStringView name)>;
bool withSafeText(const QByteArray &doc, QByteArray *out, const RichTextPick &isRichText);

} // namespace fishchart::service::admin

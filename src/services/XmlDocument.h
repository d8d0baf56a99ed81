#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QString>

#include <optional>

// Parsing of service and stored documents. An empty (or blank) body is an
// empty document, not none; a body that is not well-formed, or nested deeper
// than MAX_DEPTH elements, is none with the reason in *error.
namespace xmldoc {
constexpr int MAX_DEPTH = 256;
std::optional<QDomDocument> parse(const QByteArray &bytes, QString *error = nullptr);
std::optional<QDomDocument> parse(const QString &text, QString *error = nullptr);
} // namespace xmldoc

#pragma once

// XML documents the service builds or rewrites on the way out.

#include <QByteArray>
#include <QString>

#include <vector>

namespace fishchart::service::docs {

QByteArray errorDocument(const QString &message);
QByteArray loginDocument(bool success, const QString &message);

// Copies a stored document, turning the relative addresses it holds (texts of
// layer, image and link elements, path attributes of date elements) into full
// addresses under publicUrl. False when the stored document is not well formed.
bool withFullAddresses(const QByteArray &stored, const QString &publicUrl, QByteArray *out);

// The frames of the last `days` days of a stored animation index, as the
// animation reply. False when the index is not well formed or is for another
// layer type.
bool animationReply(const QByteArray &index, const QString &type, int days, const QString &publicUrl, QByteArray *out);

// A relative address under publicUrl; absolute addresses come back unchanged.
QString fullAddress(const QString &value, const QString &publicUrl);

} // namespace fishchart::service::docs

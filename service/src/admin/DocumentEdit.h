#pragma once

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <functional>

namespace fishchart::service::admin {

// Reads, changes and rewrites one stored document under a lock of that file
// (in this process, and a lock file against the daily ingest in another), so
// concurrent edits each see the other's result. The file is replaced by a
// rename: readers see the old or the new one, never a mix. A missing file
// reads as empty when `mayBeMissing`.
bool editDocument(const std::filesystem::path &file,
                  const std::function<bool(const QByteArray &doc, QByteArray *next, QString *why)> &change,
                  QString *why, bool mayBeMissing = false);

} // namespace fishchart::service::admin

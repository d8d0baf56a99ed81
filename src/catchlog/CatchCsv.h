#pragma once

#include "catchlog/Catch.h"

#include <QList>

// Catches as CSV (RFC 4180, CRLF): a header row, then one row per catch.
// Columns carry their unit in the name ("latitude (deg)", "sst (F)") and each
// condition is followed by its source ("sst source"). A text that a
// spreadsheet would take for a formula (=, +, -, @, tab, CR) or that begins
// with ' is written with a ' before it, which the reader takes off again.
namespace catchcsv {

constexpr qint64 MAX_FILE_BYTES = 4 << 20;
constexpr int MAX_ROWS = 5000;

QStringList header();
QByteArray write(const QList<catchlog::Catch> &catches);
// Every row as a catch; false with a reason, and nothing, when the header
// lacks the position, time or species, or a row is no catch. A row with no
// id gets one derived from its position, time and species.
bool read(const QByteArray &document, QList<catchlog::Catch> *catches, QString *error);
bool readFile(const QString &path, QList<catchlog::Catch> *catches, QString *error);

} // namespace catchcsv

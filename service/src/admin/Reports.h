#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace fishchart::service::admin {

// One written report as the region's reports document holds it: the tab's
// title, the text (rich text with "[image]" markers, as the operator wrote
// it) and its pictures' addresses under the public folder, in order.
struct WrittenReport {
  QString title, content;
  QStringList images;
  QString fingerprint() const; // tells whether a report changed since a form showed it
};

// False when the document is not well formed; an empty document holds no reports.
bool readReports(const QByteArray &doc, std::vector<WrittenReport> *out);
QByteArray reportsDocument(const std::vector<WrittenReport> &reports);
// The document as the app gets it: each report's text reduced to the rich text it renders safely.
bool withSafeReports(const QByteArray &doc, QByteArray *out);

} // namespace fishchart::service::admin

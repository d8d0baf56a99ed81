#pragma once

#include "Reports.h"

#include <QMap>
#include <QString>

#include <vector>

namespace fishchart::service::admin {

constexpr int MaxReports = 3; // the app shows three tabs
constexpr int MaxReportTitleChars = 40;
constexpr int MaxReportTextChars = 10000;
constexpr int MaxReportPictures = 6;

// The written-report form as posted or as filled from a stored report.
struct ReportForm {
  QString label, fp, title, content;
  QStringList images;      // the report's pictures when the form was filled (an edit)
  QList<int> removed;      // numbers (1, 2, ...) of those pictures to take out
  QStringList uploadNames; // the new pictures' file names as sent, for messages only
  QMap<QString, QString> errors;
  QString formError;
};

ReportForm formOf(const WrittenReport &report, int number);
// The title and text checks; pictures are checked by the caller, which knows the files.
void checkReportFields(ReportForm &form);

// The reports page's main part: the form (`csrfField` is the session's hidden token field) and the list.
QString reportsPageBody(int region, const QString &regionName, const std::vector<WrittenReport> &reports,
                        const ReportForm &form, const QString &notice, const QString &csrfField);

} // namespace fishchart::service::admin

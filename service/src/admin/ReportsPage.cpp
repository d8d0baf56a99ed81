#include "ReportsPage.h"

#include "Html.h"

namespace fishchart::service::admin {

namespace {

// A stored picture as a page shows it: from the service's own public folder.
QString thumbnail(const QString &address) {
  const bool own = !address.contains(u':') && !address.startsWith(u'/');
  return own ? QStringLiteral("<img src=\"/chart/%1\" alt=\"\">").arg(escaped(address)) : QString();
}

} // namespace

ReportForm formOf(const WrittenReport &report, int number) {
  ReportForm f;
  f.label = QString::number(number);
  f.fp = report.fingerprint();
  f.title = report.title;
  f.content = report.content;
  f.images = report.images;
  return f;
}

void checkReportFields(ReportForm &f) {
  const QString title = f.title.trimmed();
  if (title.isEmpty())
    f.errors[QStringLiteral("title")] = QStringLiteral("Give the title.");
  else if (title.size() > MaxReportTitleChars)
    f.errors[QStringLiteral("title")] = QStringLiteral("At most %1 characters.").arg(MaxReportTitleChars);
  else if (hasControl(title, false))
    f.errors[QStringLiteral("title")] = QStringLiteral("No control characters, please.");
  if (f.content.trimmed().isEmpty())
    f.errors[QStringLiteral("content")] = QStringLiteral("Write the report.");
  else if (f.content.size() > MaxReportTextChars)
    f.errors[QStringLiteral("content")] = QStringLiteral("At most %1 characters.").arg(MaxReportTextChars);
  else if (hasControl(f.content, true))
    f.errors[QStringLiteral("content")] = QStringLiteral("No control characters, please.");
}

QString reportsPageBody(int region, const QString &regionName, const std::vector<WrittenReport> &reports,
                        const ReportForm &f, const QString &notice, const QString &csrfField) {
  const bool editing = !f.label.isEmpty();
  const QString id = QString::number(region);
  QString kept;
  for (qsizetype i = 0; i < f.images.size(); ++i)
    kept += QStringLiteral("<li>%1<label class=\"check\"><input type=\"checkbox\" name=\"remove\" value=\"%2\"%3> "
                           "Remove picture %2</label></li>")
                .arg(thumbnail(f.images[i]), QString::number(i + 1),
                     f.removed.contains(int(i) + 1) ? QStringLiteral(" checked") : QString());
  const QString form =
      editFormHead(editing ? QStringLiteral("Edit report %1").arg(escaped(f.label)) : QStringLiteral("New report"),
                   f.formError,
                   QStringLiteral("<form method=\"post\" action=\"/admin/report/save\" "
                                  "enctype=\"multipart/form-data\" class=\"fields report-form\">"),
                   csrfField, id, f.label, f.fp) +
      QStringLiteral("<label>Title<input name=\"title\" maxlength=\"%1\" value=\"%2\">%3</label>"
                     "<p class=\"hint\">Keep it short: the app's tab shows about ten characters.</p>"
                     "<label>Text<textarea name=\"content\" rows=\"10\" maxlength=\"%4\">%5</textarea>%6</label>"
                     "<p class=\"hint\">Each [image] in the text stands for the next picture, in order. Bold, "
                     "italic, underline, paragraphs, line breaks and http links show in the app; any other markup "
                     "shows as typed.</p>")
          .arg(QString::number(MaxReportTitleChars), escaped(f.title), errorOf(f.errors, "title"),
               QString::number(MaxReportTextChars), escaped(f.content), errorOf(f.errors, "content")) +
      (kept.isEmpty() ? QString() : QStringLiteral("<ul class=\"pictures\">%1</ul>").arg(kept)) +
      QStringLiteral("<label>Add pictures<input type=\"file\" name=\"pictures\" accept=\"image/png,image/jpeg\" "
                     "multiple>%1</label><p class=\"hint\">PNG or JPEG, up to %2 a report, each at most 4 MB and "
                     "4096 × 4096 pixels.</p><div class=\"actions\"><button type=\"submit\">%3</button>%4</div>"
                     "</form></section>")
          .arg(errorOf(f.errors, "pictures"), QString::number(MaxReportPictures),
               editing ? QStringLiteral("Save changes") : QStringLiteral("Publish report"),
               editing ? QStringLiteral("<a href=\"/admin/reports?id=%1\">Cancel</a>").arg(id) : QString());

  QString rows;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    const WrittenReport &r = reports[i];
    const int number = int(i) + 1;
    QString pictures;
    for (const QString &image : r.images)
      pictures += thumbnail(image);
    rows += QStringLiteral("<tr><td>%1</td><td>%2%3</td><td class=\"note\">%4</td><td class=\"pictures\">%5</td>"
                           "<td class=\"row-actions\">")
                .arg(QString::number(number), escaped(r.title),
                     number > MaxReports ? QStringLiteral("<br><small>not shown in the app</small>") : QString(),
                     escaped(r.content), pictures) +
            QStringLiteral("<a href=\"/admin/reports?id=%1&amp;edit=%2#form\">Edit</a>"
                           "<form method=\"post\" action=\"/admin/report/delete\">%3"
                           "<input type=\"hidden\" name=\"region\" value=\"%1\"><input type=\"hidden\" "
                           "name=\"label\" value=\"%2\"><input type=\"hidden\" name=\"fp\" value=\"%4\">"
                           "<button type=\"submit\" class=\"danger\">Delete</button></form></td></tr>")
                .arg(id, QString::number(number), csrfField, r.fingerprint());
  }
  const QString table = rows.isEmpty()
                            ? QStringLiteral("<p>No reports yet.</p>")
                            : QStringLiteral("<table><thead><tr><th>#</th><th>Title</th><th>Text</th><th>Pictures</th>"
                                             "<th></th></tr></thead><tbody>%1</tbody></table>")
                                  .arg(rows);
  return QStringLiteral("<p class=\"crumbs\"><a href=\"/admin/\">Regions</a> › %1 › <a href=\"/admin/region?id=%2\">"
                        "Hot bites</a> · <a href=\"/admin/buoys?id=%2\">Buoys</a> · Reports</p>%3%4"
                        "<section class=\"card\"><h1>Reports of %1</h1><p class=\"hint\">The app shows the first "
                        "%5, one a tab, in this order.</p>%6</section>")
      .arg(escaped(regionName), id,
           notice.isEmpty() ? QString() : QStringLiteral("<p class=\"notice\">%1</p>").arg(escaped(notice)), form,
           QString::number(MaxReports), table);
}

} // namespace fishchart::service::admin

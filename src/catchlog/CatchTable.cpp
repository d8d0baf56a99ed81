/*
 * Shows the log one page at a time and runs its export and import. A change of species, page,
 * clock or log ends in refresh(), which alone fills the columns, m_shown and the page text. A tap
 * on a row is turned back into an id through m_shown. Export and import hand each file to
 * catchtransfer and put the outcome in the status field. Buttons and fields the artwork lacks stay
 * null, so they are tested before use.
 */
#include "catchlog/CatchTable.h"

#include "catchlog/CatchCard.h"
#include "catchlog/CatchLog.h"
#include "catchlog/CatchTransfer.h"

#include "shell/DebugWindow.h"
#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/Clock.h"
#include "platform/TextColumns.h"
#include "platform/TextField.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

using catchlog::ConditionId;
using platform::DisplayObject;

namespace {
// The columns of mcRows, left to right.
const char *const COLUMNS[] = {"txtTime", "txtKind", "txtCount", "txtKept", "txtSst", "txtTide", "txtMoon"};

// The unit is added to a known value only: 61 becomes "61 F", an unknown one plain "-".
QString known(const catchlog::Catch &c, ConditionId id, const QString &unit = QString()) {
  const catchlog::Condition &condition = c.condition(id);
  return condition.known() ? condition.value + unit : QStringLiteral("-");
}

QString catchesText(qsizetype n) { return n == 1 ? QStringLiteral("1 catch") : QStringLiteral("%1 catches").arg(n); }

// Either half may be missing: 2.1 and rising give "2.1 ft rising", a height alone "2.1 ft", a
// trend alone "rising", neither "-".
QString tideText(const catchlog::Catch &c) {
  const catchlog::Condition &height = c.condition(ConditionId::TideHeight);
  const catchlog::Condition &trend = c.condition(ConditionId::TideTrend);
  if (!height.known() && !trend.known())
    return QStringLiteral("-");
  return (height.known() ? height.value + u" ft" : QString()) + (height.known() && trend.known() ? u" " : u"") +
         (trend.known() ? trend.value : QString());
}
} // namespace

CatchTable::CatchTable(CatchLog &log, const QString &exportFolder, DisplayObject *parent) :
    DisplayObject(parent), m_log(&log), m_folder(exportFolder) {
  platform::Assets::build(this, QStringLiteral("CatchTableBG"));
  setName(QStringLiteral("CatchTable"));
  m_rows = childByName(QStringLiteral("mcRows"));
  if (m_rows) {
    for (const char *name : COLUMNS)
      if (auto *field = m_rows->child<platform::TextField>(QString::fromLatin1(name))) {
        field->setSelectable(false);
        field->setMouseEnabled(false);
        m_columns << field;
      }
    // Not kept in a member: onRowTap() finds it again with TextColumns::of(m_rows).
    new platform::TextColumns(m_rows, m_columns);
    // The rows' panel takes the tap; the fields take none.
    m_rows->setMouseChildren(false);
    m_rows->setButtonMode(true);
    shell::onTap(m_rows, this, [this](const platform::PointerEvent &e) { onRowTap(e.stagePos); });
  }
  m_speciesButton = button(QStringLiteral("btnSpecies"), &CatchTable::nextSpecies);
  if (m_speciesButton)
    m_speciesText = m_speciesButton->child<platform::TextField>(QStringLiteral("txtSpecies"));
  m_export = button(QStringLiteral("btnExport"), &CatchTable::onExport);
  m_import = button(QStringLiteral("btnImport"), &CatchTable::onImport);
  m_close = button(QStringLiteral("btnClose"), &CatchTable::close);
  m_up = button(QStringLiteral("btnUp"), &CatchTable::pageUp);
  m_down = button(QStringLiteral("btnDown"), &CatchTable::pageDown);
  m_page = child<platform::TextField>(QStringLiteral("txtPage"));
  m_status = child<platform::TextField>(QStringLiteral("txtStatus"));
  setPos(240, 160);
  setVisibleFlag(false);
  connect(&log, &CatchLog::changed, this, &CatchTable::refresh);
  refresh();
}

DisplayObject *CatchTable::button(const QString &name, void (CatchTable::*tapped)()) {
  return shell::tapButton(this, name, this, [this, tapped] { (this->*tapped)(); });
}

void CatchTable::open() {
  // Starts at the newest catch with an empty status line, but keeps the species chosen before.
  m_first = 0;
  if (m_status)
    m_status->setText(QString());
  refresh();
  if (DisplayObject *parent = parentObject()) {
    // Centred on the design surface wherever the screen root lies.
    setPos(parent->mapFromScene(QPointF(240, 160)));
    parent->raiseToTop(this);
  }
  setVisibleFlag(true);
}

void CatchTable::close() { setVisibleFlag(false); }

void CatchTable::setSpecies(const QString &species) {
  m_species = species;
  m_first = 0;
  refresh();
}

void CatchTable::nextSpecies() {
  const QStringList all = m_log ? m_log->species() : QStringList();
  // Nothing chosen counts as -1, so the step leads to the first species. With Bass and Cod logged
  // the taps go from all to Bass, to Cod, and then past the end back to all.
  const qsizetype at = m_species.isEmpty() ? -1 : all.indexOf(m_species);
  setSpecies(at + 1 < all.size() ? all.at(at + 1) : QString());
}

void CatchTable::pageUp() {
  m_first = std::max(0, m_first - PAGE_ROWS);
  refresh();
}

void CatchTable::pageDown() {
  const qsizetype total = m_log ? m_log->catches(m_species).size() : 0;
  // Moves only if a row lies beyond this page: with 30 catches, 0 goes to 15, but 15 stays, as 30
  // < 30 is false.
  if (m_first + PAGE_ROWS < total)
    m_first += PAGE_ROWS;
  refresh();
}

void CatchTable::setShownTime(catchlog::ShownTime clock) {
  m_clock = std::move(clock);
  refresh();
}

void CatchTable::refresh() {
  QList<catchlog::Catch> catches = m_log ? m_log->catches(m_species) : QList<catchlog::Catch>();
  // A species deleted or edited away shows every catch again.
  if (catches.isEmpty() && !m_species.isEmpty()) {
    m_species.clear();
    catches = m_log ? m_log->catches() : catches;
  }
  const int total = int(catches.size());
  // Holds the first row to the start of the last page, for when deletions shorten the list: 31
  // catches allow 30, while 30 catches allow 15 at most, by (30 - 1) / 15 * 15 in whole numbers.
  m_first = total == 0 ? 0 : std::min(m_first, (total - 1) / PAGE_ROWS * PAGE_ROWS);
  m_shown.clear();
  QList<QStringList> cells(m_columns.size());
  for (int i = m_first; i < std::min(total, m_first + PAGE_ROWS); ++i) {
    const catchlog::Catch &c = catches.at(i);
    // Same order as the lines of text, so the row number serves as the index in onRowTap().
    m_shown << c.id;
    // The cells stand in the order of COLUMNS; a new column needs the same place in both.
    const QStringList row{QLocale::c().toString(catchlog::shown(m_clock, c.time), QStringLiteral("d MMM HH:mm")),
                          c.species,
                          QString::number(c.count),
                          c.kept ? QStringLiteral("kept") : QStringLiteral("released"),
                          known(c, ConditionId::Sst, QStringLiteral(" F")),
                          tideText(c),
                          known(c, ConditionId::MoonPhase)};
    for (int column = 0; column < cells.size(); ++column)
      cells[column] << row.value(column);
  }
  for (int column = 0; column < m_columns.size(); ++column)
    m_columns[column]->setText(cells[column].isEmpty() ? QString() : cells[column].join(u'\n') + u'\n');
  if (total == 0 && !m_columns.isEmpty())
    m_columns[1]->setText(QString());
  if (m_speciesText)
    m_speciesText->setText(m_species.isEmpty() ? ALL : m_species);
  // Counted from 1: the second page of 20 catches reads 16-20 of 20.
  if (m_page)
    m_page->setText(total == 0
                        ? QStringLiteral("No catches")
                        : QStringLiteral("%1-%2\nof %3").arg(m_first + 1).arg(m_first + m_shown.size()).arg(total));
  if (m_up)
    m_up->setVisibleFlag(m_first > 0);
  if (m_down)
    m_down->setVisibleFlag(m_first + PAGE_ROWS < total);
}

void CatchTable::onRowTap(const QPointF &stagePos) {
  const platform::TextColumns *table = platform::TextColumns::of(m_rows);
  if (!table)
    return;
  const QPointF p = m_rows->mapFromScene(stagePos);
  // Only the height of the tap counts, so it may fall in any column. The bottom edge belongs to
  // the next row, and a tap below the last catch emits nothing.
  for (int row = 0; row < table->rowCount() && row < m_shown.size(); ++row) {
    const QRectF cell = table->cellRect(row, 0);
    if (p.y() >= cell.top() && p.y() < cell.bottom()) {
      emit rowTapped(m_shown.at(row));
      return;
    }
  }
}

void CatchTable::onExport() {
  const QStringList paths = exportAll();
  // No paths means the export failed; exportAll() may have put the reason in the status field, and
  // it must stay there.
  if (!m_status || paths.isEmpty())
    return;
  m_status->setText(QStringLiteral("%1 saved in %2: %3 and %4")
                        .arg(catchesText(m_log ? m_log->size() : 0), QDir::toNativeSeparators(m_folder),
                             QFileInfo(paths.at(0)).fileName(), QFileInfo(paths.at(1)).fileName()));
}

QStringList CatchTable::exportAll() {
  if (!m_log)
    return {};
  // One UTC stamp for both names makes them a pair, and names of this form sort by time.
  const QString stamp =
      QLocale::c().toString(platform::Clock::instance().wallTime().toUTC(), QStringLiteral("yyyyMMdd-HHmmss"));
  const QString base = QDir(m_folder).filePath(u"catches-" + stamp);
  QStringList paths{base + u".gpx", base + u".csv"};
  QString error;
  if (!QDir().mkpath(m_folder))
    error = u"cannot make the folder " + QDir::toNativeSeparators(m_folder);
  // The first error ends the loop, and a folder that cannot be made skips both files.
  for (const QString &path : paths)
    if (error.isEmpty() && !catchtransfer::exportFile(*m_log, path, &error))
      break;
  if (error.isEmpty())
    return paths;
  DebugWindow::write(u"CatchTable::exportAll::" + error + u"\n");
  if (m_status)
    m_status->setText(u"Not exported: " + error);
  return {};
}

int CatchTable::importAll(QStringList *refused) {
  if (!m_log)
    return 0;
  const QDir dir(m_folder);
  int added = 0;
  // Sorted by name, so when two files hold the same id the earlier name wins. The table's own
  // exports are read too, which can bring back a catch deleted since.
  for (const QFileInfo &file : dir.entryInfoList({QStringLiteral("*.gpx"), QStringLiteral("*.csv")}, QDir::Files,
                                                 QDir::Name | QDir::IgnoreCase)) {
    QString error;
    const int n = catchtransfer::importFile(*m_log, file.filePath(), &error);
    // Less than 0 is a refused file, 0 one read with nothing new; a refusal does not stop the
    // rest.
    if (n < 0) {
      DebugWindow::write(u"CatchTable::importAll::" + file.fileName() + u" refused: " + error + u"\n");
      if (refused)
        *refused << file.fileName() + u" (" + error + u")";
      continue;
    }
    added += n;
  }
  return added;
}

void CatchTable::onImport() {
  const QDir dir(m_folder);
  const QString folder = QDir::toNativeSeparators(m_folder);
  // Looked at first, so an empty or missing folder gets another message than files with nothing
  // new in them.
  if (dir.entryList({QStringLiteral("*.gpx"), QStringLiteral("*.csv")}, QDir::Files).isEmpty()) {
    if (m_status)
      m_status->setText(u"No GPX or CSV file in " + folder);
    return;
  }
  QStringList refused;
  const int added = importAll(&refused);
  if (!m_status)
    return;
  QString text =
      added == 0 ? QString(u"No new catches in " + folder) : QString(catchesText(added) + u" added from " + folder);
  if (!refused.isEmpty())
    text += u"; not read: " + refused.join(QStringLiteral(", "));
  m_status->setText(text);
}

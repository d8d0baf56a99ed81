#pragma once

#include "catchlog/Catch.h"

#include "platform/DisplayObject.h"

#include <QPointer>
#include <QStringList>

class CatchLog;
namespace platform {
class TextField;
}

// "Catch log": every catch of the region, newest first, PAGE_ROWS at a time,
// each row its time, species, count, kept or released, and the sea
// temperature, tide and moon saved with it; the species button steps
// through "All species" and each species logged. A tap on a row opens that
// catch's card. Export writes the whole log as GPX and CSV into the folder
// handed in, one pair of files named by the time of the export; Import reads
// every GPX and CSV file of that folder (where the user puts a file from
// elsewhere) and adds the catches the log does not hold, so it may be
// tapped again and again.
//
// Ownership: one per chart screen, in the chart screen root; the log is the
// session's and outlives it.
class CatchTable : public platform::DisplayObject {
  Q_OBJECT
public:
  static constexpr int PAGE_ROWS = 15;
  static inline const QString ALL = QStringLiteral("All species");

  CatchTable(CatchLog &log, const QString &exportFolder, platform::DisplayObject *parent = nullptr);

  void open();
  void close();
  // The species shown (empty: all).
  QString species() const { return m_species; }
  void setSpecies(const QString &species);
  // Rows show times on this clock (the form's, so both agree).
  void setShownTime(catchlog::ShownTime clock);
  // The ids of the rows shown, top first.
  QStringList shownIds() const { return m_shown; }
  int firstRow() const { return m_first; }
  // Writes "catches-<time>.gpx" and ".csv"; the two paths, or none.
  QStringList exportAll();
  // The catches added; each file refused is in refused, with its reason.
  int importAll(QStringList *refused = nullptr);

  platform::DisplayObject *rows() const { return m_rows; }
  platform::DisplayObject *btnSpecies() const { return m_speciesButton; }
  platform::DisplayObject *btnExport() const { return m_export; }
  platform::DisplayObject *btnImport() const { return m_import; }
  platform::DisplayObject *btnClose() const { return m_close; }
  platform::DisplayObject *btnUp() const { return m_up; }
  platform::DisplayObject *btnDown() const { return m_down; }
  platform::TextField *txtStatus() const { return m_status; }

signals:
  void rowTapped(const QString &id);

private:
  platform::DisplayObject *button(const QString &name, void (CatchTable::*tapped)());
  void refresh();
  void nextSpecies();
  void pageUp();
  void pageDown();
  void onRowTap(const QPointF &stagePos);
  void onExport();
  void onImport();

  QPointer<CatchLog> m_log;
  QString m_folder;
  QString m_species;
  catchlog::ShownTime m_clock;
  int m_first = 0;
  QStringList m_shown;
  platform::DisplayObject *m_rows = nullptr;
  QList<platform::TextField *> m_columns;
  platform::TextField *m_speciesText = nullptr;
  platform::TextField *m_page = nullptr;
  platform::TextField *m_status = nullptr;
  platform::DisplayObject *m_speciesButton = nullptr;
  platform::DisplayObject *m_export = nullptr;
  platform::DisplayObject *m_import = nullptr;
  platform::DisplayObject *m_close = nullptr;
  platform::DisplayObject *m_up = nullptr;
  platform::DisplayObject *m_down = nullptr;
};

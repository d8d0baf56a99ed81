#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <array>

#include "layers/CategoryMenu.h"
#include "platform/DisplayObject.h"

class HotByteVO;
class StepScroller;
namespace platform {
class TextField;
}

// The hot-bite report: the region's hot bites as a six-column table
// (number, date, species, note, latitude, longitude) on the welcome panel's
// hot-bite view. It owns the markers' numbering: once the overlay's markers
// are on the chart, initReport(area) numbers them 1 ... n in container order
// (the number each marker shows is its row under "All"). Two toggles filter
// by the marker's day icon, the category menu by catch category; a filtered
// category numbers its rows 1 ... k.
//
// Ownership: one per run (the session's); it holds the view and the markers only by
// QPointer, as each chart screen brings its own view.
class HoteByteReport : public QObject {
  Q_OBJECT
public:
  static inline const QString ALL = QStringLiteral("All");
  static inline const QString NONE = QStringLiteral("None");
  static constexpr qreal TABLE_Y = 25;
  static constexpr qreal ROW_HEIGHT = 20;
  static constexpr int NOTE_CHARS = 25;
  // The most rows the table shows (a diagnostic line says when more pass
  // the filters); the print page shows as many.
  static constexpr int MAX_ROWS = 1000;
  static constexpr int LOOK_OFF = 1;
  static constexpr int LOOK_ON = 2;

  explicit HoteByteReport(QObject *parent = nullptr);

  // Takes the view, hides its notes, wires the toggles and arrows and
  // empties the table; the filters start over.
  void init(platform::DisplayObject *view);
  // Numbers the markers of the hot-bite area (its first child is its
  // background; none between chart screens).
  void initReport(platform::DisplayObject *area);
  void rebindReport(const QString &category);
  void removeAllReference();
  // Fills a print page's two column sets (txtNo1 ... txtLongitude1 and
  // txtNo2 ... txtLongitude2) with every record, unfiltered: the first half
  // of the records in set 1, the rest in set 2.
  void bindPrintReport(platform::DisplayObject *page) const;

  // "All", then each category of the markers in order of first appearance.
  QStringList CatArray;
  struct Row {
    int number;
    QPointer<HotByteVO> record;
    QString note; // the note as the table shows it
  };
  // Every record in chart order, numbered as on the chart.
  const QList<Row> &rows() const { return m_rows; }
  // The rows the table shows now, with the numbers it shows.
  const QList<Row> &shownRows() const { return m_shown; }
  QString selectedCategory() const { return m_category; }
  QStringList dayFilter() const { return {m_day1, m_day2, m_day3, m_day45}; }
  bool passesDayFilter(const HotByteVO *record) const;
  qreal scrollOffset() const;
  CategoryMenu *categoryMenu() const { return m_menu; }
  platform::DisplayObject *view() const { return m_view; }

  void toggle(platform::DisplayObject *button);
  void stopScroll();

private:
  static constexpr int COLUMNS = 6;
  using Columns = std::array<platform::TextField *, COLUMNS>;

  static Columns columnsOf(platform::DisplayObject *holder, const QString &suffix = {});
  static void emptyColumns(const Columns &columns);
  // Fills emptied columns with the rows in one pass, as adding them one by
  // one would: each column a line a row, all as high as the number column
  // before the last row + ROW_HEIGHT.
  static void addRows(const Columns &columns, const QList<Row> &rows);
  void emptyTable();

  QPointer<platform::DisplayObject> m_view;
  QPointer<platform::DisplayObject> m_table;
  QPointer<CategoryMenu> m_menu;
  QList<Row> m_rows;
  QList<Row> m_shown;
  QString m_category = ALL;
  QString m_day1 = ALL, m_day2 = ALL, m_day3 = NONE, m_day45 = NONE;
  // The mask's bottom edge in the table's parent; without a mask, the table's top.
  qreal m_maskBottom = TABLE_Y;
  StepScroller *m_scroller;
};

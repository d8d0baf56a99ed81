#pragma once

#include "platform/DisplayObject.h"

#include <QDomElement>
#include <QList>
#include <QPointer>

class DateVO;
class HoldToScroll;

// The scrolling list of one layer family's dates: rows in document order in
// a clipped window, one selected row, and two hold-to-scroll arrows. A tap
// selects a row; 100 ms later "dateselected" goes out with the row selected
// at that moment.
//
// Ownership: its family panel in the date menu; the rows are children of
// Container().
class DateList : public platform::DisplayObject {
  Q_OBJECT
public:
  static constexpr qreal LIST_WIDTH = 408; // 478 - 50 - 20: room for the arrows
  static constexpr qreal WINDOW_HEIGHT = 260;
  static constexpr qreal ROW_STEP = 48; // a row of 45 and a gap of 3
  static constexpr qreal WINDOW_X = 10;
  static constexpr int SELECT_DELAY_MS = 100;

  explicit DateList(const QList<QDomElement> &dates, platform::DisplayObject *parent = nullptr);
  ~DateList() override;

  platform::DisplayObject *Container() const { return m_container; }
  QList<DateVO *> rows() const;
  DateVO *selected() const { return m_selected; }
  platform::DisplayObject *upArrow() const { return m_up; }
  platform::DisplayObject *downArrow() const { return m_down; }
  HoldToScroll *scroller() const { return m_scroller; }

  void removeAllReference();
  // Draws row (or none) as the selection, sending nothing.
  void select(DateVO *row);

private:
  void build();
  void onRowTapped(DateVO *row);

  QList<QDomElement> m_dates;
  bool m_built = false;
  platform::DisplayObject *m_window = nullptr;
  platform::DisplayObject *m_container = nullptr;
  platform::DisplayObject *m_up = nullptr;
  platform::DisplayObject *m_down = nullptr;
  QPointer<DateVO> m_selected;
  HoldToScroll *m_scroller = nullptr;
};

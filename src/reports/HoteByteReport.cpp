#include "HoteByteReport.h"

#include "layers/CategoryMenu.h"
#include "overlays/HotByteVO.h"
#include "overlays/RichText.h"

#include "StepScroller.h"

#include "shell/DebugWindow.h"
#include "shell/Global.h"
#include "shell/Tap.h"

#include "platform/TextColumns.h"
#include "platform/TextField.h"

using platform::DisplayObject;
using platform::TextField;

namespace {
const char *const COLUMN_NAMES[] = {"txtNo", "txtDate", "txtSpecies", "txtNote", "txtLatitude", "txtLongitude"};
const char *const TOGGLES[] = {"mcHotBite1", "mcHotBite2"};
constexpr qreal EMPTY_NUMBER_HEIGHT = 20;
constexpr qreal EMPTY_COLUMN_HEIGHT = 10;
} // namespace

HoteByteReport::HoteByteReport(QObject *parent) : QObject(parent), m_scroller(new StepScroller(TABLE_Y, this)) {}

HoteByteReport::Columns HoteByteReport::columnsOf(DisplayObject *holder, const QString &suffix) {
  Columns c{};
  if (!holder)
    return c;
  for (int i = 0; i < COLUMNS; ++i)
    c[i] = qobject_cast<TextField *>(holder->findByName(QString::fromLatin1(COLUMN_NAMES[i]) + suffix));
  return c;
}

void HoteByteReport::init(DisplayObject *view) {
  stopScroll();
  if (m_menu)
    m_menu->deleteLater();
  m_menu = nullptr;
  m_view = view;
  m_category = ALL;
  m_day1 = m_day2 = ALL;
  m_day3 = m_day45 = NONE;
  m_shown.clear();
  if (!view)
    return;
  if (DisplayObject *notes = view->childByName(QStringLiteral("mcNotes")))
    notes->hide();
  m_table = view->childByName(QStringLiteral("TextContainer"));
  DisplayObject *mask = view->childByName(QStringLiteral("TCMask"));
  m_maskBottom = TABLE_Y;
  if (m_table && mask) {
    mask->hide();
    m_maskBottom = mask->getBounds(view).bottom();
    // The table moves inside a clip that stays over the mask.
    auto *clip = new DisplayObject;
    clip->setName(QStringLiteral("TableClip"));
    view->addChildAt(clip, view->childIndex(m_table));
    clip->addChild(m_table);
    clip->setMaskRect(mask->getBounds(view));
  }
  // The six columns are one table: the dump lists its rows, a node each.
  if (m_table && !platform::TextColumns::of(m_table)) {
    const Columns columns = columnsOf(m_table);
    new platform::TextColumns(m_table, QList<TextField *>(columns.begin(), columns.end()));
  }
  for (const char *name : TOGGLES)
    if (DisplayObject *t = view->childByName(QString::fromLatin1(name))) {
      t->gotoAndStop(LOOK_OFF);
      t->setButtonMode(true);
      t->setMouseChildren(false);
      // Touch end in the phone build, click with a mouse.
      auto onToggle = [this, t] { toggle(t); };
      if (Global::isMobileMode())
        connect(t, &DisplayObject::touchEnd, this, onToggle);
      else
        connect(t, &DisplayObject::click, this, onToggle);
    }
  // The number column sizes itself to its text (about 13 a line); the
  // others get its height + 20 per row, so the table's height is theirs.
  if (TextField *numbers = columnsOf(m_table)[0])
    numbers->setAutoSize(TextField::FromCenter);
  m_scroller->setContent(
      m_table,
      [this] {
        qreal h = 0;
        for (const TextField *f : columnsOf(m_table))
          h = f ? std::max(h, f->fieldHeight()) : h;
        return h;
      },
      m_maskBottom);
  m_scroller->addArrow(view->childByName(QStringLiteral("btnUpArrow1")), +1, {m_scroller});
  m_scroller->addArrow(view->childByName(QStringLiteral("btnDownArrow1")), -1, {m_scroller});
  emptyTable();
}

void HoteByteReport::initReport(DisplayObject *area) {
  CatArray = {ALL};
  m_rows.clear();
  if (area) {
    // The container's first child is its own background; records follow.
    int number = 0;
    for (int i = 1; i < area->numChildren(); ++i) {
      auto *record = qobject_cast<HotByteVO *>(area->childAt(i));
      if (!record)
        continue;
      ++number;
      // The note as its card shows it, on the row's one line.
      m_rows.append({number, record, overlays::richTextPlainLeft(record->Description, NOTE_CHARS)});
      // The field keeps its left edge and sizes to the number.
      if (record->label())
        record->label()->setText(QString::number(number));
      if (!CatArray.contains(record->Category))
        CatArray << record->Category;
    }
  }
  if (!m_view)
    return;
  // One menu per view: a new region rebuilds its rows.
  if (!m_menu) {
    m_menu = new CategoryMenu(m_view, this);
    connect(m_menu, &CategoryMenu::chosen, this, &HoteByteReport::rebindReport);
  }
  m_menu->init(CatArray);
  if (auto *title = qobject_cast<TextField *>(m_view->findByName(QStringLiteral("txtTitle"))))
    title->setText(ALL);
  // A new region lists everything under the toggles as they stand.
  rebindReport(ALL);
}

bool HoteByteReport::passesDayFilter(const HotByteVO *record) const {
  if (m_day1 == ALL && m_day2 == ALL)
    return true;
  const QString &icon = record->Icon;
  return icon == m_day1 || icon == m_day2 || icon == m_day3 || icon == m_day45;
}

void HoteByteReport::rebindReport(const QString &category) {
  m_category = category;
  emptyTable();
  int count = 0;
  int passing = 0;
  for (const Row &row : std::as_const(m_rows)) {
    if (!row.record || !passesDayFilter(row.record))
      continue;
    int number = 0;
    if (category == ALL)
      number = row.number;
    else if (row.record->Category == category)
      number = ++count;
    else
      continue;
    if (++passing <= MAX_ROWS)
      m_shown.append({number, row.record, row.note});
  }
  if (passing > MAX_ROWS)
    DebugWindow::write(
        QStringLiteral("\nHoteByteReport::rebindReport::%1 rows, the first %2 shown").arg(passing).arg(MAX_ROWS));
  addRows(columnsOf(m_table), m_shown);
  if (m_table)
    m_table->setY(TABLE_Y);
}

void HoteByteReport::addRows(const Columns &columns, const QList<Row> &rows) {
  if (!columns[0] || rows.isEmpty())
    return;
  const QString nl = QStringLiteral("\n");
  std::array<QString, COLUMNS> texts;
  QString numbersBeforeLast;
  for (const Row &row : rows) {
    const HotByteVO *record = row.record;
    if (&row == &rows.last())
      numbersBeforeLast = texts[0];
    texts[0] += QString::number(row.number) + nl;
    texts[1] += record->Date + nl;
    texts[2] += record->Title + nl;
    // A row shows either its note or its position, never both.
    const bool note = !row.note.isEmpty();
    texts[3] += row.note + nl;
    texts[4] += (note ? QString() : record->Latitude) + nl;
    texts[5] += (note ? QString() : record->Longitude) + nl;
  }
  // A number column that sizes to its text is as high as its lines; one
  // that does not grows by ROW_HEIGHT a row.
  qreal h = columns[0]->fieldHeight() + ROW_HEIGHT * (rows.size() - 1);
  if (columns[0]->autoSize() != TextField::None) {
    columns[0]->appendText(numbersBeforeLast);
    h = columns[0]->fieldHeight();
  }
  h += ROW_HEIGHT;
  for (int i = 0; i < COLUMNS; ++i)
    if (columns[i]) {
      columns[i]->setText(texts[i]);
      columns[i]->setFieldHeight(h);
    }
}

void HoteByteReport::emptyColumns(const Columns &columns) {
  for (int i = 0; i < COLUMNS; ++i)
    if (TextField *f = columns[i]) {
      f->setText(QString());
      f->setType(TextField::Dynamic);
      f->setSelectable(false);
      f->setFieldHeight(i == 0 ? EMPTY_NUMBER_HEIGHT : EMPTY_COLUMN_HEIGHT);
    }
}

void HoteByteReport::emptyTable() {
  m_shown.clear();
  emptyColumns(columnsOf(m_table));
}

void HoteByteReport::toggle(DisplayObject *button) {
  if (!button)
    return;
  const bool on = button->currentFrame() == LOOK_OFF;
  button->gotoAndStop(on ? LOOK_ON : LOOK_OFF);
  if (button->name() == QLatin1String(TOGGLES[0])) {
    m_day1 = on ? QStringLiteral("Day1") : ALL;
  } else {
    m_day2 = on ? QStringLiteral("Day2") : ALL;
    m_day3 = on ? QStringLiteral("Day3") : NONE;
    m_day45 = on ? QStringLiteral("Day45") : NONE;
  }
  rebindReport(m_category);
}

void HoteByteReport::stopScroll() { m_scroller->stop(); }

void HoteByteReport::removeAllReference() { m_scroller->stop(); }

void HoteByteReport::bindPrintReport(DisplayObject *page) const {
  if (!page)
    return;
  const Columns sets[] = {columnsOf(page, QStringLiteral("1")), columnsOf(page, QStringLiteral("2"))};
  for (const Columns &set : sets) {
    emptyColumns(set);
    for (int i = 0; i < COLUMNS; ++i)
      if (set[i])
        // Species and note centre on their column, the rest start at the left.
        set[i]->setAutoSize(i == 2 || i == 3 ? TextField::FromCenter : TextField::FromLeft);
  }
  // Half the hot-bite area's children: the records and its background.
  const qreal half = (m_rows.size() + 1) / 2.0;
  QList<Row> halves[2];
  for (const Row &row : m_rows)
    if (row.record && halves[0].size() + halves[1].size() < MAX_ROWS)
      halves[row.number <= half ? 0 : 1].append(row);
  addRows(sets[0], halves[0]);
  addRows(sets[1], halves[1]);
}

qreal HoteByteReport::scrollOffset() const { return m_scroller->offset(); }

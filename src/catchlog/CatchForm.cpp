/*
 * Shows a form over the chart that builds one catch in m_draft and writes it to the log on save.
 * logAt(), logHere() and edit() start a draft, set its spot and go through open(), which shows the
 * form. Spot, count and kept flag enter the draft as they change, while save() reads species, note
 * and time from their fields. The pin's movable flag doubles as the form's state: while it is set
 * the card is hidden and no new draft starts, until a drop or the Back key brings the card back.
 */
#include "catchlog/CatchForm.h"

#include "catchlog/CatchCard.h"
#include "catchlog/CatchLog.h"
#include "catchlog/CatchSpot.h"
#include "chart/ChartBitmapCache.h"
#include "chart/Coordinates.h"
#include "chart/MapArea.h"
#include "reports/DayLight.h"
#include "shell/DebugWindow.h"
#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/Clock.h"
#include "platform/Stage.h"
#include "platform/TextField.h"

using catchlog::Catch;
using platform::DisplayObject;
using platform::TextField;

namespace {
constexpr int NORMAL_LOOK = 1;
constexpr int SELECTED_LOOK = 2;
// The species chips: rows of this height in the box, this far apart.
constexpr qreal CHIP_HEIGHT = 22;
constexpr qreal CHIP_GAP = 6;
constexpr qreal CHIP_PADDING = 9;
constexpr qreal CHIP_FONT = 11;

// A tappable species in the box: a rounded label that says its text.
class SpeciesChip : public DisplayObject {
public:
  // The label gets its format and text before it is measured, because the chip's width follows
  // from it: a label 60 wide gives a chip of 60 + 2 * 9 = 78. showSpecies() lays the chips out by
  // that width.
  SpeciesChip(const QString &text, DisplayObject *parent) : DisplayObject(parent), m_text(text) {
    setName(QStringLiteral("mcChip"));
    auto *label = new TextField(this);
    platform::TextFormat format;
    format.font = QStringLiteral("Verdana");
    format.size = CHIP_FONT;
    format.bold = true;
    format.color = 0x0B2A4A;
    label->setDefaultTextFormat(format);
    label->setAutoSize(TextField::FromLeft);
    label->setSelectable(false);
    label->setMouseEnabled(false);
    label->setText(text);
    const qreal w = label->fieldWidth() + 2 * CHIP_PADDING;
    label->setPos(CHIP_PADDING, (CHIP_HEIGHT - label->fieldHeight()) / 2);
    graphics().lineStyle(1, 0x8FA9C2);
    graphics().beginFill(0xEEF3F8);
    graphics().drawRoundRect(0.5, 0.5, w - 1, CHIP_HEIGHT - 1, 10);
    graphics().endFill();
    m_width = w;
    setButtonMode(true);
    // With its children out of the way, a touch on the text lands on the chip itself, which is
    // where the tap handler is attached.
    setMouseChildren(false);
  }
  qreal chipWidth() const { return m_width; }
  QString dumpText() const override { return m_text; }
  bool hasText() const override { return true; }

private:
  QString m_text;
  qreal m_width = 0;
};
} // namespace

CatchForm::CatchForm(CatchLog &log, MapArea &map, DisplayObject *parent) :
    DisplayObject(parent), m_log(log), m_map(map) {
  setName(QStringLiteral("CatchForm"));
  // The dimmed screen behind the card: it takes the touches meant for the chart.
  m_backdrop = new DisplayObject(this);
  m_backdrop->setName(QStringLiteral("mcBackdrop"));
  m_card = new DisplayObject(this);
  m_card->setName(QStringLiteral("mcCard"));
  platform::Assets::build(m_card, QStringLiteral("CatchFormBG"));
  m_chips = m_card->childByName(QStringLiteral("mcSpecies"));
  if (TextField *f = field(QStringLiteral("txtSpecies")))
    f->setMaxChars(catchlog::MAX_SPECIES_CHARS);
  if (TextField *f = field(QStringLiteral("txtNote")))
    f->setMaxChars(catchlog::MAX_NOTE_CHARS);
  // The format is 16 characters long, so the field takes 20. The spare ones leave room for stray
  // spaces, which readTime() strips before parsing.
  if (TextField *f = field(QStringLiteral("txtTime")))
    f->setMaxChars(int(TIME_FORMAT.size()) + 4);
  button(QStringLiteral("btnSave"), [this] { save(); });
  button(QStringLiteral("btnCancel"), [this] { cancel(); });
  button(QStringLiteral("btnMove"), [this] { move(); });
  button(QStringLiteral("btnMinus"), [this] { setCount(m_draft.count - 1); });
  button(QStringLiteral("btnPlus"), [this] { setCount(m_draft.count + 1); });
  button(QStringLiteral("btnKept"), [this] { setKept(true); });
  button(QStringLiteral("btnReleased"), [this] { setKept(false); });
  m_pin = std::make_unique<CatchSpot>(map, nullptr);
  connect(m_pin.get(), &CatchSpot::dropped, this, [this](const QPointF &chart) {
    setSpot(chart, MOVED);
    m_pin->setMovable(false);
    place();
    showMoveHint(false);
  });
  // The device's Back key: from the pin back to the form, from the form away, nothing saved.
  if (auto *stage = platform::Stage::instance())
    connect(stage, &platform::Stage::backKey, this, [this](bool *cancel) {
      // A hidden form returns before it sets *cancel, so the key stays free for whoever else
      // listens to it.
      if (!visibleFlag())
        return;
      if (m_pin->movable()) {
        m_pin->setMovable(false);
        setSpot(m_spot, m_spotSource);
        showMoveHint(false);
      } else {
        close();
      }
      if (cancel)
        *cancel = true;
    });
  setVisibleFlag(false);
}

CatchForm::~CatchForm() = default;

void CatchForm::setSources(Sources sources) { m_sources = std::move(sources); }

TextField *CatchForm::field(const QString &name) const { return m_card->child<TextField>(name); }

DisplayObject *CatchForm::button(const QString &name, std::function<void()> tapped) {
  DisplayObject *b = shell::tapButton(m_card, name, this, std::move(tapped));
  // The kept and released buttons switch between looks by frame, so a button with several frames
  // is stopped on the normal one at the start. A name the layout lacks may give null here, hence
  // the check.
  if (b && b->totalFrames() > 1)
    b->gotoAndStop(NORMAL_LOOK);
  return b;
}

// Starts a fresh draft with no id, which save() takes as the sign to make one. A current boat
// position wins over the pressed point, so the argument counts only when the boat source is unset
// or returns none.
void CatchForm::logAt(const QPointF &chart) {
  // While the pin is being moved, the draft stays the one being moved.
  if (m_pin->movable())
    return;
  m_editing = false;
  m_draft = Catch();
  m_draft.time = platform::Clock::instance().wallTime().toUTC();
  const std::optional<QPointF> boat = m_sources.boat ? m_sources.boat() : std::nullopt;
  const Coordinates c = m_map.coordinates();
  if (boat)
    setSpot(QPointF(c.xAt(boat->y()), c.yAt(boat->x())), AT_BOAT);
  else
    setSpot(chart, AT_PRESS);
  open();
}

void CatchForm::logHere() {
  if (m_pin->movable())
    return;
  // The chart point at the window's centre, wherever the chart is panned.
  const QPointF centre = m_map.MainArea()->mapFromScene(m_map.screenRoot()->mapToScene(MapArea::windowCentre()));
  logAt(centre);
  // logAt() labels its argument as a pressed point, which is wrong for a call from the menu. The
  // label is corrected only if the centre was really used; with a boat position the source reads
  // AT_BOAT and stays.
  if (m_spotSource == AT_PRESS)
    setSpot(centre, AT_CENTRE);
}

void CatchForm::edit(const Catch &c) {
  if (m_pin->movable())
    return;
  m_editing = true;
  // m_original stays untouched while the form is open, so that save() can tell whether the spot or
  // time has changed.
  m_original = m_draft = c;
  const Coordinates coordinates = m_map.coordinates();
  setSpot(QPointF(coordinates.xAt(c.longitude), coordinates.yAt(c.latitude)), AS_LOGGED);
  // The position as logged, not as the chart's pixels round it.
  m_draft.latitude = c.latitude;
  m_draft.longitude = c.longitude;
  // open() fills the fields for new catches only, so an edit has to do it itself.
  fillFields();
  open();
}

// Moves the draft, the position texts and the pin together, so they cannot disagree. The latitude
// and longitude are worked back from chart coordinates, which may round them; a caller that holds
// exact values must put them into the draft afterwards, as edit() does.
void CatchForm::setSpot(const QPointF &chart, const QString &source) {
  const Coordinates c = m_map.coordinates();
  m_spot = chart;
  m_spotSource = source;
  m_draft.latitude = c.latitude(chart.y());
  m_draft.longitude = c.longitude(chart.x());
  if (TextField *f = field(QStringLiteral("txtPosition")))
    f->setText(CatchCard::positionText(m_draft.latitude, m_draft.longitude));
  if (TextField *f = field(QStringLiteral("txtPositionSource")))
    f->setText(source);
  m_pin->showAt(chart);
}

// Expects m_editing, the draft and the spot to be set already. The species page goes back to the
// first before showSpecies() reads it.
void CatchForm::open() {
  if (!m_editing)
    fillFields();
  setError(QString());
  if (TextField *f = field(QStringLiteral("txtTitle")))
    f->setText(m_editing ? TITLE_EDIT : TITLE_NEW);
  m_page = 0;
  showSpecies();
  m_pin->setMovable(false);
  if (parentObject())
    parentObject()->raiseToTop(this);
  place();
  showMoveHint(false);
  setVisibleFlag(true);
}

void CatchForm::place() {
  // Centred on the screen whatever its shape, over all of it.
  const QSizeF screen = platform::Stage::instance() ? platform::Stage::instance()->designSize()
                                                    : QSizeF(platform::Stage::WIDTH, platform::Stage::HEIGHT);
  if (DisplayObject *p = parentObject())
    setPos(p->mapFromScene(QPointF(screen.width() / 2, screen.height() / 2)));
  // The form's origin now lies at the screen's centre, so the backdrop starts half a screen up and
  // to the left: an 800 by 600 screen gives a rectangle from (-400, -300). Clearing first keeps
  // repeated calls from stacking dim layers.
  m_backdrop->graphics().clear();
  m_backdrop->graphics().beginFill(0x000000, 0.45);
  m_backdrop->graphics().drawRect(-screen.width() / 2, -screen.height() / 2, screen.width(), screen.height());
  m_backdrop->graphics().endFill();
}

void CatchForm::fillFields() {
  if (TextField *f = field(QStringLiteral("txtTime")))
    f->setText(regionTime(m_draft.time).toString(TIME_FORMAT));
  if (TextField *f = field(QStringLiteral("txtZone"))) {
    // Minutes from UTC, with the sign written apart so that the hours and minutes are taken from
    // the absolute value. An offset of -210 gives "-", 210 / 60 = 3 and 210 % 60 = 30, so
    // "UTC-03:30".
    const int offset = regionTime(m_draft.time).offsetFromUtc() / 60;
    f->setText(QStringLiteral("UTC%1%2:%3")
                   .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                   .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                   .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0')));
  }
  if (TextField *f = field(QStringLiteral("txtSpecies")))
    f->setText(m_draft.species);
  if (TextField *f = field(QStringLiteral("txtNote")))
    f->setText(m_draft.note);
  // Going through the setters also clamps the count and sets the looks of the two buttons.
  setCount(m_draft.count);
  setKept(m_draft.kept);
}

void CatchForm::close() {
  if (TextField *f = field(QStringLiteral("txtSpecies")))
    f->clearFocus();
  // Shared by cancel, the Back key and a successful save. The move state is ended too, since a pin
  // left movable would make logAt(), logHere() and edit() return at once.
  setVisibleFlag(false);
  m_pin->setMovable(false);
  m_pin->hide();
  showMoveHint(false);
  emit closed();
}

void CatchForm::cancel() { close(); }

void CatchForm::move() {
  // Off the chart while the pin is dragged; a hint over the chart says how to come back.
  m_pin->setMovable(true);
  showMoveHint(true);
}

void CatchForm::showMoveHint(bool on) {
  // Built on the first call and then reused. The text is set before the box is drawn, since the
  // box takes its size from the text.
  if (!m_hint) {
    m_hint = new DisplayObject(this);
    m_hint->setName(QStringLiteral("CatchMoveHint"));
    m_hint->setMouseEnabled(false);
    m_hint->setMouseChildren(false);
    auto *text = new TextField(m_hint);
    text->setName(QStringLiteral("txtHint"));
    platform::TextFormat format;
    format.size = 12;
    format.bold = true;
    format.color = 0x0B2A4A;
    text->setDefaultTextFormat(format);
    text->setAutoSize(TextField::FromLeft);
    text->setSelectable(false);
    text->setText(MOVE_HINT);
    text->setPos(12, 5);
    m_hint->graphics().lineStyle(1, 0x0B2A4A);
    m_hint->graphics().beginFill(0xFFD54F);
    m_hint->graphics().drawRoundRect(0, 0, text->fieldWidth() + 24, text->fieldHeight() + 10, 12);
    m_hint->graphics().endFill();
  }
  // Only the hint shows while the pin is dragged: the chart takes the touches.
  m_card->setVisibleFlag(!on);
  m_backdrop->setVisibleFlag(!on);
  m_hint->setVisibleFlag(on);
  if (on) {
    // Along the top of the chart window, clear of the legend's tabs.
    const QPointF centre = MapArea::windowCentre();
    // The window's centre is in the parent's coordinates, while the hint is placed in the form's
    // own, whose origin place() has moved to the screen's centre.
    m_hint->setPos(mapFromParent(QPointF(centre.x() - m_hint->width() / 2, MapArea::TOP_MARGIN + 40)));
  }
}

void CatchForm::setCount(int count) {
  // The minus button at 1 asks for 0 and gets 1 again; the plus button stops at MAX_COUNT in the
  // same way.
  m_draft.count = std::clamp(count, 1, catchlog::MAX_COUNT);
  if (TextField *f = field(QStringLiteral("txtCount")))
    f->setText(QString::number(m_draft.count));
}

void CatchForm::setKept(bool kept) {
  m_draft.kept = kept;
  if (DisplayObject *b = m_card->childByName(QStringLiteral("btnKept")))
    b->gotoAndStop(kept ? SELECTED_LOOK : NORMAL_LOOK);
  if (DisplayObject *b = m_card->childByName(QStringLiteral("btnReleased")))
    b->gotoAndStop(kept ? NORMAL_LOOK : SELECTED_LOOK);
}

void CatchForm::setError(const QString &text) {
  if (TextField *f = field(QStringLiteral("txtError")))
    f->setText(text);
}

// Rebuilds the chips from scratch for the page in m_page. m_offered first collects every species
// and is cut down at the end to those on the page shown. The species field is not touched, so
// turning the page keeps what was typed.
void CatchForm::showSpecies() {
  m_offered.clear();
  QStringList all = m_sources.species ? m_sources.species() : QStringList();
  all += m_log.species();
  for (const QString &s : all) {
    const QString t = s.simplified();
    // The region's names come first in the list, so when a logged species differs only in case the
    // region's spelling is the one kept.
    if (!t.isEmpty() && !m_offered.contains(t, Qt::CaseInsensitive))
      m_offered.append(t);
  }
  if (!m_chips)
    return;
  for (DisplayObject *c : m_chips->children())
    if (c->name() == u"mcChip")
      c->removeFromParentAndDelete();
  if (m_offered.isEmpty())
    return;
  QList<SpeciesChip *> chips;
  for (const QString &species : std::as_const(m_offered)) {
    auto *chip = new SpeciesChip(species, m_chips);
    chip->hide();
    chips.append(chip);
    shell::onTap(chip, this, [this, species] {
      if (TextField *f = field(QStringLiteral("txtSpecies")))
        f->setText(species);
      m_draft.species = species;
      setError(QString());
    });
  }
  auto *more = new SpeciesChip(MORE, m_chips);
  more->hide();
  // Two rows a page. Where they do not hold every species, each page keeps
  // room at the end of its second row for the chip that turns to the next.
  const qreal width = 332;
  // Gives each chip its page and position. With chips 100 wide and no reserve, x runs 0, 106, 212;
  // the fourth would end at 418, past 332, and starts the second row. With a reserve of 66 that
  // row ends at 266, so it holds two chips and the sixth opens the next page.
  auto pagesOf = [&](qreal reserve) {
    QList<int> page(chips.size(), 0);
    QList<QPointF> at(chips.size());
    qreal x = 0;
    int row = 0, p = 0;
    for (int i = 0; i < chips.size(); ++i) {
      const qreal w = std::min(chips[i]->chipWidth(), width - reserve);
      // The x > 0 test lets the first chip of a row stay where it is whatever its width, so a wide
      // chip never leaves an empty row behind.
      if (x > 0 && x + w > width - (row == 1 ? reserve : 0)) {
        x = 0;
        if (++row == 2) {
          row = 0;
          ++p;
        }
      }
      page[i] = p;
      at[i] = QPointF(x, row * (CHIP_HEIGHT + CHIP_GAP));
      x += w + CHIP_GAP;
    }
    return std::make_pair(page, at);
  };
  auto [page, at] = pagesOf(0);
  // The first pass reserves nothing, to learn whether everything fits on one page. Only if it does
  // not is the layout done again with room for the turning chip. The list is not empty here, so
  // last() is valid.
  const bool onePage = page.last() == 0;
  if (!onePage)
    std::tie(page, at) = pagesOf(more->chipWidth() + CHIP_GAP);
  const int pages = page.last() + 1;
  // Wraps round after the last page: with 3 pages, a tap on the third makes m_page 3, which
  // becomes 0.
  m_page %= pages;
  QStringList shown;
  for (int i = 0; i < chips.size(); ++i) {
    chips[i]->setPos(at[i]);
    chips[i]->setVisibleFlag(page[i] == m_page);
    if (page[i] == m_page)
      shown.append(m_offered[i]);
  }
  m_offered = shown;
  if (onePage) {
    more->removeFromParentAndDelete();
    return;
  }
  more->setPos(width - more->chipWidth(), CHIP_HEIGHT + CHIP_GAP);
  more->show();
  shell::onTap(more, this, [this] {
    ++m_page;
    showSpecies();
  });
}

// The region's offset is in minutes and Qt takes seconds, so -240 becomes -14400. Without a known
// zone the device's local time is used.
QDateTime CatchForm::regionTime(const QDateTime &utc) const {
  const DayLight day = DayLight::read(m_sources.conditions.sunMoon ? m_sources.conditions.sunMoon() : QDomElement());
  return day.zoneKnown ? utc.toOffsetFromUtc(day.offsetMinutes * 60) : utc.toLocalTime();
}

std::optional<QDateTime> CatchForm::readTime() const {
  const TextField *f = field(QStringLiteral("txtTime"));
  if (!f)
    return m_draft.time;
  const QDateTime written = QDateTime::fromString(f->text().simplified(), TIME_FORMAT);
  if (!written.isValid())
    return std::nullopt;
  // The written clock time on the region's clock, to UTC.
  const QDateTime now = regionTime(m_draft.time.isValid() ? m_draft.time : platform::Clock::instance().wallTime());
  // The typed text has no zone, so the offset is attached to it as it stands: "06:30" at an offset
  // of -4 hours becomes 10:30 UTC. The field has no seconds, so a time read from it falls on a
  // whole minute.
  return QDateTime(written.date(), written.time(), Qt::OffsetFromUTC, now.offsetFromUtc()).toUTC();
}

void CatchForm::save() {
  // Works on a copy, so a save that fails leaves the draft as it was and the user can correct the
  // fields and try again.
  Catch c = m_draft;
  if (TextField *f = field(QStringLiteral("txtSpecies")))
    c.species = f->text().simplified();
  if (TextField *f = field(QStringLiteral("txtNote")))
    c.note = f->text().trimmed();
  if (c.species.isEmpty()) {
    setError(NO_SPECIES);
    return;
  }
  const std::optional<QDateTime> time = readTime();
  if (!time) {
    setError(BAD_TIME);
    return;
  }
  c.time = *time;
  // An edited catch keeps what it was saved with unless it moved in space or time.
  const bool sameSpot = m_editing && c.latitude == m_original.latitude && c.longitude == m_original.longitude &&
                        c.time == m_original.time;
  // True only for an edit, so a new catch always has its conditions filled. The exact comparison
  // of positions works because edit() puts the logged values back into the draft after setSpot().
  if (!sameSpot)
    SpotConditions(m_sources.conditions).fill(c, regionTime(c.time));
  if (c.id.isEmpty())
    c.id = catchlog::newId();
  QString reason;
  if (!catchlog::validate(catchlog::normalized(c), &reason)) {
    setError(reason);
    return;
  }
  // The log gets a pointer to the id when adding, so the signal below carries whatever id stands
  // there after the write.
  QString id = c.id;
  const bool written = m_editing ? m_log.update(c) : m_log.add(c, &id);
  if (!written) {
    DebugWindow::write(u"CatchForm::save::" + NOT_SAVED + u"\n");
    setError(NOT_SAVED);
    return;
  }
  // Listeners get closed() before saved(), and the form is already hidden when either arrives.
  close();
  emit saved(id);
}

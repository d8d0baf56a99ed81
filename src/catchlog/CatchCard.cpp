/*
 * Fills a panel with one logged catch and passes its Edit and Delete taps on. open looks the catch
 * up by id in the log, writes title, time, position and note, and builds three parallel columns
 * for the conditions; the text is a copy, and m_id ties the card to the log. A change of the log
 * runs open again while the card is visible, so the card follows edits and closes itself when its
 * catch is gone. Both taps fetch the catch anew before they close the card and emit their signal.
 */
#include "catchlog/CatchCard.h"

#include "catchlog/CatchLog.h"

#include "chart/Coordinates.h"

#include "shell/DebugWindow.h"
#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/TextColumns.h"
#include "platform/TextField.h"

#include <QLocale>

using catchlog::ConditionId;
using platform::DisplayObject;

namespace {
struct Shown {
  ConditionId id;
  const char *name;
  const char *unit; // after the value, as the chart's panels write it
};
// In the order of the conditions.
const Shown SHOWN[] = {
    {ConditionId::Sst, "Sea temperature", " F"},
    {ConditionId::Chlorophyll, "Chlorophyll", " mg/m3"},
    {ConditionId::BreakDistance, "Nearest break", " nm"},
    {ConditionId::BreakBearing, "Bearing to break", "\u00B0"},
    {ConditionId::BreakStrength, "Break strength", " F"},
    {ConditionId::TideHeight, "Tide height", " ft"},
    {ConditionId::TideTrend, "Tide", ""},
    {ConditionId::TideNext, "Next tide turn", ""},
    {ConditionId::TideNextMinutes, "Next turn in", " min"},
    {ConditionId::MoonPhase, "Moon phase", ""},
    {ConditionId::MoonIllumination, "Moon illumination", " %"},
    {ConditionId::SunEvent, "Nearest sun event", ""},
    {ConditionId::SunMinutes, "Minutes from it", " min"},
};

// Searched by id, so the order of SHOWN only sets the order of the rows on the card. The first row
// as fallback keeps the returned reference valid.
const Shown &shownOf(ConditionId id) {
  for (const Shown &s : SHOWN)
    if (s.id == id)
      return s;
  return SHOWN[0];
}
} // namespace

CatchCard::CatchCard(CatchLog &log, DisplayObject *parent) : DisplayObject(parent), m_log(&log) {
  platform::Assets::build(this, QStringLiteral("CatchCardBG"));
  setName(QStringLiteral("CatchCard"));
  // open tests each of these text fields for null before it writes to it.
  m_title = child<platform::TextField>(QStringLiteral("txtTitle"));
  m_when = child<platform::TextField>(QStringLiteral("txtWhen"));
  m_note = child<platform::TextField>(QStringLiteral("txtNote"));
  if (DisplayObject *table = childByName(QStringLiteral("mcConditions"))) {
    m_name = table->child<platform::TextField>(QStringLiteral("txtName"));
    m_value = table->child<platform::TextField>(QStringLiteral("txtValue"));
    m_source = table->child<platform::TextField>(QStringLiteral("txtSource"));
    // The dump shows each condition as one row with its three cells.
    new platform::TextColumns(table, {m_name, m_value, m_source});
  }
  m_edit = button(QStringLiteral("btnEdit"), &CatchCard::onEdit);
  m_delete = button(QStringLiteral("btnDelete"), &CatchCard::onDelete);
  m_close = button(QStringLiteral("btnClose"), &CatchCard::close);
  // Centred on the screen, as the message boxes are.
  setPos(240, 160);
  setVisibleFlag(false);
  // A catch edited or deleted elsewhere: the card shows what the log holds.
  connect(&log, &CatchLog::changed, this, [this] {
    if (visibleFlag() && !open(m_id))
      close();
  });
}

DisplayObject *CatchCard::button(const QString &name, void (CatchCard::*tapped)()) {
  return shell::tapButton(this, name, this, [this, tapped] { (this->*tapped)(); });
}

QString CatchCard::conditionName(ConditionId id) { return QString::fromUtf8(shownOf(id).name); }

QString CatchCard::conditionValue(const catchlog::Catch &c, ConditionId id) {
  const catchlog::Condition &condition = c.condition(id);
  return condition.known() ? condition.value + QString::fromUtf8(shownOf(id).unit) : UNKNOWN;
}

QString CatchCard::timeText(const QDateTime &utc) const {
  // The C locale keeps the month names English whatever the device's language, as in "4 Jul 2026
  // 08:30".
  return QLocale::c().toString(catchlog::shown(m_clock, utc), QStringLiteral("d MMM yyyy HH:mm"));
}

QString CatchCard::positionText(double latitude, double longitude) {
  return Coordinates::letter(Coordinates::Axis::Latitude, latitude) + Coordinates::text(latitude) + u"  " +
         Coordinates::letter(Coordinates::Axis::Longitude, longitude) + Coordinates::text(longitude);
}

// m_log is a QPointer, so a deleted log reads as null and counts as no catch found. A failed open
// changes nothing on the card: one already visible keeps its old text until the caller closes it.
bool CatchCard::open(const QString &id) {
  const std::optional<catchlog::Catch> found = m_log ? m_log->find(id) : std::nullopt;
  if (!found) {
    DebugWindow::write(u"CatchCard::open::no catch " + id + u"\n");
    return false;
  }
  const catchlog::Catch &c = *found;
  m_id = id;
  if (m_title)
    m_title->setText(QStringLiteral("%1 x %2, %3").arg(c.species).arg(c.count).arg(c.kept ? u"kept" : u"released"));
  if (m_when)
    m_when->setText(timeText(c.time) + u"    " + positionText(c.latitude, c.longitude));
  if (m_note)
    m_note->setText(c.note.isEmpty() ? QStringLiteral("No note") : c.note);
  // Row n of the three columns belongs to one condition, so each list gets an entry for it even
  // when there is nothing to say. An unknown sea temperature gives "Sea temperature", "unknown"
  // and an empty source; leaving that source out would shift the later ones up a row.
  QStringList names, values, sources;
  for (const Shown &s : SHOWN) {
    names << QString::fromUtf8(s.name);
    values << conditionValue(c, s.id);
    const catchlog::Condition &condition = c.condition(s.id);
    sources << (condition.known() ? condition.source : QString());
  }
  // Each field's last line break ends its text: no empty last row.
  if (m_name)
    m_name->setText(names.join(u'\n') + u'\n');
  if (m_value)
    m_value->setText(values.join(u'\n') + u'\n');
  if (m_source)
    m_source->setText(sources.join(u'\n') + u'\n');
  if (DisplayObject *parent = parentObject()) {
    // Centred on the design surface wherever the screen root lies.
    setPos(parent->mapFromScene(QPointF(240, 160)));
    parent->raiseToTop(this);
  }
  setVisibleFlag(true);
  return true;
}

// Only hides the card: m_id stays, and onDelete still uses it after closing.
void CatchCard::close() { setVisibleFlag(false); }

void CatchCard::onEdit() {
  const std::optional<catchlog::Catch> c = m_log ? m_log->find(m_id) : std::nullopt;
  close();
  if (c)
    emit editRequested(*c);
}

void CatchCard::onDelete() {
  const std::optional<catchlog::Catch> c = m_log ? m_log->find(m_id) : std::nullopt;
  // Closed first: the log's change then finds no card to fill again.
  close();
  // c holds a value only if the log was there, so testing it first also guards the call through
  // m_log.
  if (!c || !m_log->remove(m_id)) {
    DebugWindow::write(u"CatchCard::onDelete::" + m_id + u" not deleted\n");
    return;
  }
  // Id and species come from the copy made before the removal, as the log no longer holds the
  // catch.
  emit deleted(c->id, c->species);
}

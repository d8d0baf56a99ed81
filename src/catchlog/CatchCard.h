#pragma once

#include "catchlog/Catch.h"

#include "platform/DisplayObject.h"

#include <QPointer>

class CatchLog;
namespace platform {
class TextField;
}

// The card of one logged catch: species, count, kept or released, time,
// position and note, and every condition saved with it, each with where it
// came from ("unknown" where it could not be known). Edit hands the catch on
// to whoever edits it; Delete takes it out of the log (which keeps it for
// undo) and closes the card.
//
// Ownership: one per chart screen, in the chart screen root; the log is the
// session's and outlives it.
class CatchCard : public platform::DisplayObject {
  Q_OBJECT
public:
  static inline const QString UNKNOWN = QStringLiteral("unknown");

  explicit CatchCard(CatchLog &log, platform::DisplayObject *parent = nullptr);

  // Shows the catch of that id; false (and nothing shown) when the log has none.
  bool open(const QString &id);
  void close();
  QString shownId() const { return m_id; }

  // "Sea temperature", "72.4 F" for a condition (UNKNOWN when not known).
  static QString conditionName(catchlog::ConditionId id);
  static QString conditionValue(const catchlog::Catch &c, catchlog::ConditionId id);
  // The time is shown on this clock (the form's, so both agree).
  void setShownTime(catchlog::ShownTime clock) { m_clock = std::move(clock); }
  // "12 Dec 2026 14:05" on that clock, and the position as the readout writes it.
  QString timeText(const QDateTime &utc) const;
  static QString positionText(double latitude, double longitude);

  platform::TextField *txtTitle() const { return m_title; }
  platform::TextField *txtWhen() const { return m_when; }
  platform::TextField *txtNote() const { return m_note; }
  platform::TextField *txtName() const { return m_name; }
  platform::TextField *txtValue() const { return m_value; }
  platform::TextField *txtSource() const { return m_source; }
  platform::DisplayObject *btnEdit() const { return m_edit; }
  platform::DisplayObject *btnDelete() const { return m_delete; }
  platform::DisplayObject *btnClose() const { return m_close; }

signals:
  void editRequested(const catchlog::Catch &c);
  // The catch was taken out of the log.
  void deleted(const QString &id, const QString &species);

private:
  platform::DisplayObject *button(const QString &name, void (CatchCard::*tapped)());
  void onEdit();
  void onDelete();

  QPointer<CatchLog> m_log;
  catchlog::ShownTime m_clock;
  QString m_id;
  platform::TextField *m_title = nullptr;
  platform::TextField *m_when = nullptr;
  platform::TextField *m_note = nullptr;
  platform::TextField *m_name = nullptr;
  platform::TextField *m_value = nullptr;
  platform::TextField *m_source = nullptr;
  platform::DisplayObject *m_edit = nullptr;
  platform::DisplayObject *m_delete = nullptr;
  platform::DisplayObject *m_close = nullptr;
};

#pragma once

#include "catchlog/Catch.h"
#include "catchlog/SpotConditions.h"

#include "platform/DisplayObject.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class CatchLog;
class CatchSpot;
class MapArea;
namespace platform {
class TextField;
}

// The catch log's form (layout CatchFormBG): where (the boat's position
// while its fix is current, else the point pressed or the chart's centre,
// shown by a pin on the chart that Move lets the user drag), when (now on
// the wall clock, written on the region's clock and editable), the species
// (typed, or one of the region's from its hot bites), the count, kept or
// released, and a note. Save fills the conditions at that spot and time at
// once and writes the catch to the log; Cancel changes nothing. The same
// form edits a logged catch (edit()), keeping its id and, unless its spot or
// time changed, the conditions it was saved with.
//
// Ownership: one per chart screen, in the chart screen root; the log and the
// canvas are handed in and outlive it. The pin's container belongs to the
// canvas's chart container.
class CatchForm : public platform::DisplayObject {
  Q_OBJECT
public:
  // What the form asks at the moment it needs it.
  struct Sources {
    SpotConditions::Sources conditions;
    // The boat's position in signed degrees (latitude, longitude) while its
    // fix is current; none otherwise.
    std::function<std::optional<QPointF>()> boat;
    // The region's species, from its hot bites.
    std::function<QStringList()> species;
  };

  // The time field's form, on the region's clock.
  static inline const QString TIME_FORMAT = QStringLiteral("yyyy-MM-dd HH:mm");
  static inline const QString TITLE_NEW = QStringLiteral("Log catch");
  static inline const QString TITLE_EDIT = QStringLiteral("Edit catch");
  static inline const QString AT_BOAT = QStringLiteral("At the boat (GPS)");
  static inline const QString AT_PRESS = QStringLiteral("Where the chart was pressed");
  static inline const QString AT_CENTRE = QStringLiteral("At the chart's centre (no GPS fix)");
  static inline const QString MOVED = QStringLiteral("Moved on the chart");
  static inline const QString AS_LOGGED = QStringLiteral("As logged");
  static inline const QString MOVE_HINT = QStringLiteral("Drag the pin to the spot, then let go");
  static inline const QString NO_SPECIES = QStringLiteral("Pick a species or type one.");
  static inline const QString BAD_TIME = QStringLiteral("Write the time as YYYY-MM-DD HH:MM.");
  static inline const QString NOT_SAVED = QStringLiteral("The catch could not be saved.");
  static inline const QString MORE = QStringLiteral("More...");

  CatchForm(CatchLog &log, MapArea &map, platform::DisplayObject *parent = nullptr);
  ~CatchForm() override;

  void setSources(Sources sources);

  // A new catch from a press on the chart (chart coordinates of the chart
  // proper), or from the menu, at the boat or else the chart's centre.
  void logAt(const QPointF &chart);
  void logHere();
  // The form filled with a logged catch; Save replaces it in the log.
  void edit(const catchlog::Catch &c);

  void save();
  void cancel();
  // The form steps aside while the pin is dragged; letting go brings it back.
  void move();
  bool isOpen() const { return visibleFlag() && m_card->visibleFlag(); }
  // A time on the region's clock: its offset from UTC as its sun and moon
  // section gives it, else the device's own.
  QDateTime regionTime(const QDateTime &utc) const;
  bool editing() const { return m_editing; }

  // The catch as the fields make it now, and its spot.
  const catchlog::Catch &draft() const { return m_draft; }
  QPointF spot() const { return m_spot; }
  CatchSpot *pin() const { return m_pin.get(); }
  platform::TextField *field(const QString &name) const;
  // The species offered: the region's, those logged before, a page at a time.
  QStringList offeredSpecies() const { return m_offered; }

signals:
  // A catch was written to the log (added or replaced).
  void saved(const QString &id);
  void closed();

private:
  void open();
  void place();
  void showMoveHint(bool on);
  void close();
  void setSpot(const QPointF &chart, const QString &source);
  void fillFields();
  void showSpecies();
  void setCount(int count);
  void setKept(bool kept);
  void setError(const QString &text);
  platform::DisplayObject *button(const QString &name, std::function<void()> tapped);
  std::optional<QDateTime> readTime() const;

  CatchLog &m_log;
  MapArea &m_map;
  Sources m_sources;
  std::unique_ptr<CatchSpot> m_pin;
  catchlog::Catch m_draft;
  catchlog::Catch m_original; // the logged catch being edited
  bool m_editing = false;
  QPointF m_spot;
  QString m_spotSource;
  QStringList m_offered;
  int m_page = 0;
  platform::DisplayObject *m_chips = nullptr;
  platform::DisplayObject *m_backdrop = nullptr;
  platform::DisplayObject *m_card = nullptr;
  QPointer<platform::DisplayObject> m_hint;
};

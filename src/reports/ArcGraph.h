#pragma once

#include "TideReadings.h"

#include "platform/DisplayObject.h"

#include <QDomDocument>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTime>

#include <optional>

namespace platform {
class TextField;
}

// The tide graph: three days side by side on a grid with a height scale from
// -1 to +6 feet, one dot per reading, and under every high and low water of
// the readings its time and height. Drawn once when attached: the grid, then
// the tide document it was made with. A day missing from the
// document is left empty and the others are drawn; a turn is a reading (or a
// run of equal ones) with lower readings on both sides, or higher on both,
// so the first and last readings of the days shown are never turns. The
// station and unit are named under the graph, and a line marks the time of
// day on the first day (the document's days start today).
//
// Ownership: the welcome panel makes one per tide document and places it in
// its chart container.
class ArcGraph : public platform::DisplayObject {
  Q_OBJECT
public:
  // Geometry of the chart box, in the graph's own pixels.
  // A day of more readings than this is thinned to every k-th, so that
  // at most this many are drawn (one a minute; a day is 183 pixels wide).
  static constexpr int MAX_READINGS_PER_DAY = tidereadings::MAX_READINGS_PER_DAY;
  static constexpr qreal LEFT = 30;
  static constexpr qreal TOP = 5;
  static constexpr qreal RIGHT = 580;
  static constexpr qreal HEIGHT = 120;
  static constexpr qreal DAY_WIDTH = (RIGHT - LEFT) / 3;
  static constexpr qreal QUARTER_WIDTH = DAY_WIDTH / 4;
  static constexpr qreal STEP = (HEIGHT - TOP - 10) / 8;
  static constexpr qreal ZERO_Y = 10 + 7 * STEP;
  static constexpr qreal LABEL_Y = 112;

  // document: what it draws when attached (none: the grid alone).
  explicit ArcGraph(std::optional<QDomDocument> document = std::nullopt, platform::DisplayObject *parent = nullptr);

  // Where a reading of day (0 to 2) at hours lies.
  static QPointF mapReading(int day, qreal hours, qreal height);
  static qreal dayStart(int day) { return LEFT + day * DAY_WIDTH; }

  // Draws the grid and, when given a document that is not empty, the data.
  void draw(const std::optional<QDomDocument> &document);

  // The time of day the "now" line marks; the clock's time when not set.
  void setNow(QTime now) { m_now = now; }

  // What was drawn, for tests and the dump.
  struct TurnLabel {
    int day;
    bool high;
    QString text;
    QPointF at;  // the turn's reading on the graph
    QPointF pos; // the label's top left
    qreal width;
  };
  QList<QPointF> points() const { return m_points; }
  QList<TurnLabel> turnLabels() const { return m_turnLabels; }
  QStringList dayHeadings() const;
  QString caption() const;
  // The "now" line's x; none without readings on the first day.
  std::optional<qreal> nowX() const { return m_nowX; }

private:
  using Reading = tidereadings::Reading;
  void onAddedToStage_EH();
  void drawGrid();
  void drawData(const QDomElement &root);
  void labelTurns(const QList<Reading> &run);
  void writeTurnLabel(const Reading &reading, bool high);
  void drawCaption(const QDomElement &root);
  void drawNow();
  platform::TextField *addText(const QString &text, qreal size, bool bold, qreal x, qreal y);

  platform::DisplayObject *m_gridLayer;
  platform::DisplayObject *m_dotLayer;
  platform::DisplayObject *m_labelLayer;
  QList<platform::TextField *> m_headings;
  QList<QPointF> m_points;
  QList<TurnLabel> m_turnLabels;
  platform::TextField *m_caption = nullptr;
  QTime m_now;
  std::optional<qreal> m_nowX;
  bool m_firstDayRead = false;
  bool m_drawn = false;
  std::optional<QDomDocument> m_document; // until drawn
};

#pragma once

#include "platform/DisplayObject.h"

#include <QDomDocument>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

namespace platform {
class TextField;
}

// The tide graph: three days side by side on a grid with a height scale from
// -1 to +6 feet, one dot per reading, and under each quarter-day the time
// and height of its high or low water. Drawn once when attached: the grid,
// then the tide request's document, which it then clears. A day missing from
// the document is left empty and the others are drawn; a window that closes
// before any reading at all gets no label.
//
// Ownership: the tide request makes one per chart load (inst) and places it
// in the welcome panel's chart container.
class ArcGraph : public platform::DisplayObject {
  Q_OBJECT
public:
  static inline QPointer<ArcGraph> inst;

  // Geometry of the chart box, in the graph's own pixels.
  // A day of more readings than this is thinned to every k-th, so that
  // at most this many are drawn (one a minute; a day is 183 pixels wide).
  static constexpr int MAX_READINGS_PER_DAY = 1440;
  static constexpr qreal LEFT = 30;
  static constexpr qreal TOP = 5;
  static constexpr qreal RIGHT = 580;
  static constexpr qreal HEIGHT = 120;
  static constexpr qreal DAY_WIDTH = (RIGHT - LEFT) / 3;
  static constexpr qreal QUARTER_WIDTH = DAY_WIDTH / 4;
  static constexpr qreal STEP = (HEIGHT - TOP - 10) / 8;
  static constexpr qreal ZERO_Y = 10 + 7 * STEP;
  static constexpr qreal LABEL_Y = 112;

  explicit ArcGraph(platform::DisplayObject *parent = nullptr);

  // Where a reading of day (0 to 2) at hours lies.
  static QPointF mapReading(int day, qreal hours, qreal height);
  static qreal dayStart(int day) { return LEFT + day * DAY_WIDTH; }

  // Draws the grid and, when given a document that is not empty, the data.
  // Attaching draws from the tide request's document.
  void draw(const std::optional<QDomDocument> &document);

  // What was drawn, for tests and the dump.
  struct WindowLabel {
    int day;
    int window;
    QString text;
    QPointF pos;
  };
  QList<QPointF> points() const { return m_points; }
  QList<WindowLabel> windowLabels() const { return m_windowLabels; }
  QStringList dayHeadings() const;

private:
  struct Reading {
    QString time;
    qreal hours = 0;
    qreal value = 0;
  };
  void onAddedToStage_EH();
  void drawGrid();
  void drawData(const QDomElement &root);
  void detect(const Reading &reading);
  void writeWindowLabel(int day, int window);
  void resetWindow();
  platform::TextField *addText(const QString &text, qreal size, bool bold, qreal x, qreal y);

  platform::DisplayObject *m_gridLayer;
  platform::DisplayObject *m_dotLayer;
  platform::DisplayObject *m_labelLayer;
  QList<platform::TextField *> m_headings;
  QList<QPointF> m_points;
  QList<WindowLabel> m_windowLabels;
  bool m_drawn = false;

  // The walk over the readings.
  qreal m_hcount = 6;
  int m_num = -1;
  int m_semaphore = 0;
  bool m_isChanged = false;
  bool m_anyFed = false;
  Reading m_past{QString(), 0, -3};
  Reading m_lastMax;
};

#include "ArcGraph.h"
#include "TideReadings.h"

#include "shell/DefaultFormat.h"

#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/TextField.h"

#include <QLocale>

#include <algorithm>

using platform::DisplayObject;
using platform::TextField;
using platform::TextFormat;

namespace {
// The day headings' boxes.
constexpr qreal HEADING_X[] = {30, 215, 400};
constexpr qreal HEADING_Y = 3;
constexpr qreal HEADING_W = 180;
constexpr qreal HEADING_H = 20;
constexpr qreal LABEL_GAP = 2;
// Just under the +6 line, on a backing that keeps it readable over dots.
constexpr qreal CAPTION_Y = 24;
constexpr quint32 NOW_COLOR = 0xD32F2F;

QString timeText(const QString &time) {
  QStringList fields = time.trimmed().split(u':');
  return fields.value(0) + u':' + fields.value(1);
}
} // namespace

ArcGraph::ArcGraph(std::optional<QDomDocument> document, DisplayObject *parent) :
    DisplayObject(parent), m_document(std::move(document)) {
  setName(QStringLiteral("ArcGraph"));
  setMouseEnabled(false);
  setMouseChildren(false);
  m_gridLayer = new DisplayObject(this);
  m_gridLayer->setName(QStringLiteral("grid"));
  m_dotLayer = new DisplayObject(this);
  m_dotLayer->setName(QStringLiteral("dots"));
  m_labelLayer = new DisplayObject(this);
  m_labelLayer->setName(QStringLiteral("labels"));
  connect(this, &DisplayObject::addedToStage, this, &ArcGraph::onAddedToStage_EH);
}

QPointF ArcGraph::mapReading(int day, qreal hours, qreal height) {
  return {dayStart(day) + hours * DAY_WIDTH / 24, ZERO_Y - height * STEP};
}

QStringList ArcGraph::dayHeadings() const {
  QStringList out;
  for (TextField *f : m_headings)
    out << f->text();
  return out;
}

void ArcGraph::onAddedToStage_EH() {
  if (m_drawn)
    return;
  draw(std::exchange(m_document, std::nullopt));
}

void ArcGraph::draw(const std::optional<QDomDocument> &document) {
  m_drawn = true;
  drawGrid();
  if (document && !document->documentElement().isNull())
    drawData(document->documentElement());
}

TextField *ArcGraph::addText(const QString &text, qreal size, bool bold, qreal x, qreal y) {
  auto *field = new TextField(m_labelLayer);
  TextFormat f = DefaultFormat::getHeaderTextFormat();
  f.size = size;
  f.bold = bold;
  f.color = 0x000000;
  f.align = TextFormat::Center;
  field->setDefaultTextFormat(f);
  field->setMultiline(text.contains(u'\n'));
  field->setAutoSize(TextField::FromLeft);
  field->setText(text);
  field->setPos(x, y);
  return field;
}

void ArcGraph::drawGrid() {
  platform::Graphics &g = m_gridLayer->graphics();
  g.clear();
  g.lineStyle(1, 0x000000);
  for (int i = 0; i <= 3; ++i) {
    g.moveTo(dayStart(i), TOP);
    g.lineTo(dayStart(i), TOP + HEIGHT);
  }
  g.lineStyle(0.1, 0x000000);
  for (int k = 1; k <= 11; ++k) {
    g.moveTo(LEFT + k * QUARTER_WIDTH, 22);
    g.lineTo(LEFT + k * QUARTER_WIDTH, 22 + 92);
  }
  for (int i = 0; i <= 7; ++i) {
    int value = 6 - i;
    QString text = value > 0    ? u'+' + QString::number(value)
                   : value == 0 ? QStringLiteral("  0")
                                : QStringLiteral("-1");
    addText(text, 12, true, 5, 10 + i * STEP - (value < 0 ? 2 : 0))->setName(QStringLiteral("row"));
    g.moveTo(LEFT, 10 + (i + 1) * STEP);
    g.lineTo(LEFT + 550, 10 + (i + 1) * STEP);
  }
}

void ArcGraph::drawData(const QDomElement &root) {
  for (int i = 0; i < 3; ++i) {
    auto *heading = new TextField(m_labelLayer);
    heading->setName(QStringLiteral("heading"));
    TextFormat f = DefaultFormat::getHeaderTextFormat();
    f.size = 12;
    f.bold = true;
    f.align = TextFormat::Center;
    heading->setDefaultTextFormat(f);
    heading->setFieldSize(HEADING_W, HEADING_H);
    heading->setPos(HEADING_X[i], HEADING_Y);
    heading->setText(root.firstChildElement(tidereadings::dayName(i)).attribute(QStringLiteral("label")));
    m_headings << heading;
  }
  // The days' readings as one sequence, so a turn at midnight is seen once;
  // a missing day breaks it, as nothing is known across it.
  QList<Reading> run;
  for (int i = 0; i < tidereadings::DAYS; ++i) {
    QList<Reading> readings = tidereadings::day(root, i);
    for (const Reading &r : readings) {
      const QPointF p = mapReading(i, r.hours, r.value);
      auto *dot = platform::Assets::create(QStringLiteral("GraphPoint"), m_dotLayer);
      dot->setPos(p);
      m_points << p;
    }
    std::stable_sort(readings.begin(), readings.end(),
                     [](const Reading &a, const Reading &b) { return a.hours < b.hours; });
    if (i == 0)
      m_firstDayRead = !readings.isEmpty();
    if (readings.isEmpty()) {
      labelTurns(run);
      run.clear();
    }
    run << readings;
  }
  labelTurns(run);
  drawCaption(root);
  drawNow();
}

void ArcGraph::labelTurns(const QList<Reading> &run) {
  for (const tidereadings::Turn &turn : tidereadings::turns(run))
    writeTurnLabel(turn.reading, turn.high);
}

void ArcGraph::writeTurnLabel(const Reading &r, bool high) {
  QString text = timeText(r.time) + u'\n' + QString::number(r.value, 'g', QLocale::FloatingPointShortest);
  TextField *field = addText(text, 9, false, 0, LABEL_Y);
  field->setName(QStringLiteral("turnLabel"));
  const QPointF at = mapReading(r.day, r.hours, r.value);
  // Under its turn, inside the grid, and never over the label before it.
  qreal x = std::clamp(at.x() - field->width() / 2, qreal(0), RIGHT - field->width());
  if (!m_turnLabels.isEmpty()) {
    const TurnLabel &before = m_turnLabels.last();
    x = std::max(x, before.pos.x() + before.width + LABEL_GAP);
  }
  field->setX(x);
  m_turnLabels << TurnLabel{r.day, high, text, at, field->pos(), field->width()};
}

void ArcGraph::drawCaption(const QDomElement &root) {
  const QString unit = tidereadings::unit(root);
  const QString station = root.attribute(QStringLiteral("station")).trimmed();
  // The scale's unit, under its lowest number.
  addText(unit, 10, true, 8, LABEL_Y + 2)->setName(QStringLiteral("unit"));
  if (station.isEmpty())
    return;
  auto *backing = new DisplayObject(m_labelLayer);
  backing->setName(QStringLiteral("captionBacking"));
  m_caption = addText(station, 9, true, LEFT + 4, CAPTION_Y);
  m_caption->setName(QStringLiteral("caption"));
  platform::Graphics &g = backing->graphics();
  g.beginFill(0xFFFFFF, 0.85);
  g.drawRect(LEFT + 1, CAPTION_Y, m_caption->width() + 6, m_caption->height());
  g.endFill();
}

QString ArcGraph::caption() const { return m_caption ? m_caption->text() : QString(); }

void ArcGraph::drawNow() {
  if (!m_firstDayRead)
    return;
  const QTime now = m_now.isValid() ? m_now : QTime::currentTime();
  const qreal x = mapReading(0, now.msecsSinceStartOfDay() / 3600000.0, 0).x();
  // Under the dots and labels.
  auto *line = new DisplayObject(m_gridLayer);
  line->setName(QStringLiteral("nowLine"));
  platform::Graphics &g = line->graphics();
  g.lineStyle(1.5, NOW_COLOR);
  g.moveTo(0, 22);
  g.lineTo(0, 22 + 92);
  line->setX(x);
  auto *label = addText(QStringLiteral("now"), 9, true, 0, CAPTION_Y + 14);
  label->setName(QStringLiteral("nowLabel"));
  TextFormat f = label->defaultTextFormat();
  f.color = NOW_COLOR;
  label->setDefaultTextFormat(f);
  label->setText(QStringLiteral("now"));
  label->setX(x + 2);
  m_nowX = x;
}

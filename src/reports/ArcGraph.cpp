#include "ArcGraph.h"

#include "services/TideDataRequest.h"

#include "shell/DefaultFormat.h"

#include "platform/Assets.h"
#include "platform/DocNumber.h"
#include "platform/Log.h"
#include "platform/TextField.h"

#include <QLocale>

using platform::DisplayObject;
using platform::DocNumber;
using platform::TextField;
using platform::TextFormat;

namespace {
const char *const DAYS[] = {"date1", "date2", "date3"};
// The day headings' boxes.
constexpr qreal HEADING_X[] = {30, 215, 400};
constexpr qreal HEADING_Y = 3;
constexpr qreal HEADING_W = 180;
constexpr qreal HEADING_H = 20;

// "05:30" (a further field ignored) as hours; none, with the reason, when it
// is no time.
std::optional<qreal> hoursOf(const QString &time, QString *problem) {
  const QStringList fields = time.trimmed().split(u':');
  const std::optional<double> h = DocNumber::parse(fields.value(0), platform::numbers::TideHours, problem);
  const std::optional<double> m =
      fields.size() > 1 ? DocNumber::parse(fields[1], platform::numbers::TideMinutes, problem) : 0.0;
  if (!h || !m)
    return std::nullopt;
  return *h + *m / 60;
}

QString timeText(const QString &time) {
  QStringList fields = time.trimmed().split(u':');
  return fields.value(0) + u':' + fields.value(1);
}
} // namespace

ArcGraph::ArcGraph(DisplayObject *parent) : DisplayObject(parent) {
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
  if (TideDataRequest::inst) {
    draw(TideDataRequest::inst->MapXml);
    // A later redraw needs a new reply.
    TideDataRequest::inst->MapXml.reset();
  } else {
    draw(std::nullopt);
  }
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
    heading->setText(root.firstChildElement(QLatin1StringView(DAYS[i])).attribute(QStringLiteral("label")));
    m_headings << heading;
  }
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      m_hcount = 6;
      m_num = -1;
    }
    // A day missing from the document has no readings; the others still draw.
    QDomElement day = root.firstChildElement(QLatin1StringView(DAYS[i]));
    int count = 0;
    for (QDomElement t = day.firstChildElement(QStringLiteral("time")); !t.isNull();
         t = t.nextSiblingElement(QStringLiteral("time")))
      ++count;
    const int step = (count + MAX_READINGS_PER_DAY - 1) / MAX_READINGS_PER_DAY;
    if (step > 1)
      qCWarning(lcReports).noquote() << QStringLiteral("ArcGraph::drawData::day %1 has %2 readings, one in %3 drawn")
                                            .arg(i + 1)
                                            .arg(count)
                                            .arg(step);
    bool any = false;
    int index = -1;
    for (QDomElement t = day.firstChildElement(QStringLiteral("time")); !t.isNull();
         t = t.nextSiblingElement(QStringLiteral("time"))) {
      if (++index % std::max(1, step) != 0)
        continue;
      Reading r;
      r.time = t.text();
      QString problem;
      const std::optional<double> value =
          DocNumber::parse(t.attribute(QStringLiteral("value")), platform::numbers::TideHeight, &problem);
      const std::optional<qreal> hours = value ? hoursOf(r.time, &problem) : std::nullopt;
      if (!hours) {
        qCWarning(lcReports).noquote() << u"ArcGraph::drawData::reading \"" + r.time + u"\" skipped: " + problem;
        continue;
      }
      r.value = *value;
      r.hours = *hours;
      any = true;
      QPointF p = mapReading(i, r.hours, r.value);
      auto *dot = platform::Assets::create(QStringLiteral("GraphPoint"), m_dotLayer);
      dot->setPos(p);
      m_points << p;
      if (r.hours <= m_hcount) {
        ++m_num;
        detect(r);
      } else {
        // Closes the window; only one window per reading, and it is not fed.
        writeWindowLabel(i, int(m_hcount / 6));
        resetWindow();
      }
    }
    // A day without readings has no last reading and gets no label.
    if (!any)
      continue;
    if (m_isChanged || m_anyFed)
      writeWindowLabel(i, int(m_hcount / 6));
    resetWindow();
  }
}

void ArcGraph::detect(const Reading &reading) {
  m_anyFed = true;
  if (m_num >= 0 && reading.value != m_past.value) {
    int direction = m_past.value < reading.value ? 1 : -1;
    if (m_semaphore != 0 && m_semaphore != direction) {
      m_lastMax = m_past;
      m_isChanged = true;
    }
    m_semaphore = direction;
  }
  m_past = reading;
}

void ArcGraph::resetWindow() {
  m_isChanged = false;
  m_num = -1;
  m_semaphore = 0;
  m_hcount += 6;
}

void ArcGraph::writeWindowLabel(int day, int window) {
  const Reading &r = m_isChanged ? m_lastMax : m_past;
  // No reading seen at all yet: nothing to tell.
  if (r.time.isEmpty())
    return;
  QString text = timeText(r.time) + u'\n' + QString::number(r.value, 'g', QLocale::FloatingPointShortest);
  QPointF pos(dayStart(day) + QUARTER_WIDTH * (window - 1) + 10, LABEL_Y);
  addText(text, 9, false, pos.x(), pos.y())->setName(QStringLiteral("windowLabel"));
  m_windowLabels << WindowLabel{day, window, text, pos};
}

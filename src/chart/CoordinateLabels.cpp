#include "CoordinateLabels.h"

#include "Common.h"
#include "Coordinates.h"

#include "shell/DefaultFormat.h"

#include "platform/TextField.h"

#include <cstdlib>

namespace {
// Start of the coarse sets by the edge's minutes: {from, to, x0 - W, y0 - H}.
struct CoarseRow {
  int from, to;
  qreal dx, dy;
};
constexpr CoarseRow COARSE[] = {
    {0, 0, 40, 5}, {1, 50, 0, -10}, {51, 51, 30, -10}, {52, 54, 30, 0}, {55, 55, 35, 0}, {56, 59, 35, 3},
};

// Start of the fine sets by bands of the edge's minutes, as offsets from W
// and H that depend on M.
struct FineRow {
  int from, to;
  qreal (*dx)(int M);
  qreal (*dy)(int M);
};
const FineRow FINE[] = {
    {0, 0, [](int) { return 20.0; }, [](int) { return 5.0; }},
    {1, 5, [](int M) { return -(10.0 + (10 - M)); }, [](int M) { return -(10.0 - M + 1); }},
    {6, 10, [](int M) { return -(2.0 + (10 - M)); }, [](int M) { return -(10.0 - M - 1); }},
    {11, 15, [](int M) { return -(10.0 + (20 - M)); }, [](int M) { return -(20.0 - M + 1); }},
    {16, 20, [](int M) { return -2.0 * (20 - M); }, [](int M) { return -(20.0 - M - 1); }},
    {21, 25, [](int M) { return -(15.0 + (25 - M)); }, [](int M) { return -(30.0 - M + 2); }},
    {26, 30, [](int M) { return -2.0 * (30 - M + 1); }, [](int M) { return -(30.0 - M - 1); }},
    {31, 35, [](int M) { return -(15.0 + (35 - M)); }, [](int M) { return -(40.0 - M + 2); }},
    {36, 40, [](int M) { return -2.0 * (40 - M); }, [](int M) { return -(40.0 - M - 1); }},
    {41, 45, [](int M) { return -(15.0 + (45 - M)); }, [](int M) { return -(50.0 - M + 1); }},
    {46, 50, [](int M) { return -2.0 * (50 - M) - 2; }, [](int M) { return -(50.0 - M - 1); }},
    {51, 55, [](int M) { return -(5.0 + (55 - M)); }, [](int M) { return -(60.0 - M + 2); }},
    {56, 59, [](int M) { return 2.0 * (M - 55) + 5; }, [](int M) { return -(60.0 - M + 1); }},
};
} // namespace

CoordinateLabels::CoordinateLabels(Axis axis, bool fine, const QString &start, const QString &end,
                                   const QString &diagnosticName, const Common &common,
                                   platform::DisplayObject *parent) :
    DisplayObject(parent),
    m_common(common), m_axis(axis), m_fine(fine), m_start(start), m_end(end), m_diagnosticName(diagnosticName) {
  static const char *const NAMES[2][2] = {{"LongitudeLabel", "LongitudeLabel2"}, {"LatitudeLabel", "LatitudeLabel2"}};
  setName(QString::fromLatin1(NAMES[axis][fine ? 1 : 0]));
  setMouseEnabled(false);
  setMouseChildren(false);
  connect(this, &DisplayObject::addedToStage, this, &CoordinateLabels::draw);
  if (scene())
    draw();
}

qreal CoordinateLabels::startPosition(Axis axis, bool fine, int M, qreal W, qreal H) {
  if (fine) {
    for (const FineRow &r : FINE)
      if (M >= r.from && M <= r.to)
        return axis == Longitude ? W + r.dx(M) : H + r.dy(M);
  } else {
    for (const CoarseRow &r : COARSE)
      if (M >= r.from && M <= r.to)
        return axis == Longitude ? W + r.dx : H + r.dy;
  }
  return axis == Longitude ? W : H;
}

void CoordinateLabels::addLabel(qreal x, qreal y, qreal line, const QString &html) {
  platform::TextField *field = DefaultFormat::getSmallTextField();
  platform::TextFormat format = field->defaultTextFormat();
  format.color = m_common.GridColor();
  field->setDefaultTextFormat(format);
  field->setMouseEnabled(false);
  field->setSelectable(false);
  field->setHtmlText(html);
  field->setPos(x, y);
  // Labels only move while the chart pans: each keeps its own bitmap.
  field->setCacheAsBitmap(true);
  addChild(field);
  m_labels.append(field);
  m_lines.append(line);
}

void CoordinateLabels::draw() {
  if (m_drawn)
    return;
  m_drawn = true;
  const qreal W = m_common.AreaWidth(), H = m_common.AreaHeight();
  graphics().beginFill(0x00FF00, 0);
  graphics().drawRect(0, 0, W, H);
  graphics().endFill();
  const bool lon = m_axis == Longitude;
  const int n = lon ? Common::vcountNew : Common::hcountNew;
  // Signed minutes from the start edge: up for the latitude, left (west)
  // for the longitude.
  const int edge = lon ? Common::stLongMinutes : Common::stLatMinutes, towards = lon ? -1 : 1;
  const auto minuteOf = [](int minutes, int step) { return ((minutes % step) + step) % step; };
  qreal at = startPosition(m_axis, m_fine, minuteOf(towards * edge, 60), W, H);
  const qreal step = n > 0 ? (lon ? W : H) / n : 0;
  for (int k = 0; k <= n && n > 0; ++k) {
    at -= step;
    const int m = edge + towards * k;
    QString html;
    if (minuteOf(m, 60) == 0)
      html =
          (m ? Coordinates::letter(lon ? Coordinates::Axis::Longitude : Coordinates::Axis::Latitude, m) : QString()) +
          QString::number(std::abs(m) / 60) + QStringLiteral("&#176;");
    else if (m_fine && minuteOf(m, 10) == 0)
      html = QString::number(std::abs(m) % 60) + QStringLiteral("<sup>'<sup>");
    else
      continue;
    if (lon)
      addLabel(m_fine ? at + 22 : at, H - 10, W - k * step, html);
    else
      addLabel(11, at + 12, H - k * step, html);
  }
  setPos(-width() / 2, -height() / 2);
  measureOffsets();
}

void CoordinateLabels::alignToGrid(qreal gridOrigin) {
  m_gridOrigin = gridOrigin;
  if (m_drawn)
    measureOffsets();
}

// The strip these labels lie in scales along the axis with the chart, and
// its coordinates along the axis are chart coordinates. A label keeps the
// distance from its line on screen that it has at scale 1, and never
// reaches past the chart's far edge (right, bottom): one that would (the
// label of a line on that edge) ends at its line instead.
void CoordinateLabels::measureOffsets() {
  const bool lon = m_axis == Longitude;
  const qreal L = lon ? m_common.AreaWidth() : m_common.AreaHeight();
  const qreal origin = m_gridOrigin.value_or(-L / 2);
  const qreal setAt = lon ? x() : y();
  m_offsets.clear();
  for (int i = 0; i < m_labels.size(); ++i) {
    const platform::TextField *label = m_labels.at(i);
    const QRectF own = label->contentBounds();
    const qreal start = lon ? own.left() : own.top(), size = lon ? own.width() : own.height();
    const qreal line = m_lines.at(i) + origin;
    qreal d = (lon ? label->x() : label->y()) + setAt - line;
    if (line + d + start + size > L / 2)
      d = -(start + size);
    m_offsets.append(d);
  }
  platform::DisplayObject *strip = parentObject();
  place(strip ? (lon ? strip->scaleX() : strip->scaleY()) : 1);
}

void CoordinateLabels::place(qreal scale) {
  const bool lon = m_axis == Longitude;
  const qreal L = lon ? m_common.AreaWidth() : m_common.AreaHeight();
  const qreal origin = m_gridOrigin.value_or(-L / 2);
  const qreal setAt = lon ? x() : y();
  for (int i = 0; i < m_labels.size() && i < m_offsets.size(); ++i) {
    platform::TextField *label = m_labels.at(i);
    const qreal at = m_lines.at(i) + origin + m_offsets.at(i) / scale - setAt;
    if (lon) {
      label->setScaleX(1 / scale);
      label->setX(at);
    } else {
      label->setScaleY(1 / scale);
      label->setY(at);
    }
  }
}

void CoordinateLabels::redraw() {
  platform::DisplayObject *strip = parentObject();
  qreal s = strip ? (m_axis == Longitude ? strip->scaleX() : strip->scaleY()) : 1;
  const quint32 color = m_common.GridColor();
  place(s);
  for (platform::TextField *label : m_labels) {
    platform::TextFormat format = label->defaultTextFormat();
    format.color = color;
    label->setDefaultTextFormat(format);
    label->setHtmlText(label->htmlText());
  }
}

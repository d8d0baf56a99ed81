#include "BreaksLayer.h"

#include "chart/ChartBitmapCache.h"
#include "chart/Coordinates.h"
#include "chart/MapArea.h"
#include "chart/MapAreaVO.h"
#include "layers/DateMenu.h"
#include "layers/DisplayOptions.h"
#include "layers/Temperature.h"
#include "services/ImageUrlLoader.h"
#include "widgets/MyRadioButton.h"

#include "shell/DebugWindow.h"

#include "platform/DisplayObject.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

static_assert(std::size(BreaksLayer::DATE_ALPHA) == BreaksLayer::DRIFT_DATES + 1);

namespace {
// The chart's edges lie whole minutes apart; closer ones make no scale.
constexpr double LEAST_SPAN_DEGREES = 0.5 / 60;

// The picture a layer record shows, if loaded.
platform::Bitmap *pictureOf(MapAreaVO *record) {
  for (platform::DisplayObject *c : record->children())
    if (auto *b = qobject_cast<platform::Bitmap *>(c))
      return b;
  return nullptr;
}

// The point of the segment ab nearest p.
QPointF nearestOn(const QPointF &p, const QPointF &a, const QPointF &b) {
  const QPointF ab = b - a;
  const qreal len2 = QPointF::dotProduct(ab, ab);
  const qreal t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
  return a + t * ab;
}

// Distance from p to the segment ab.
qreal distanceTo(const QPointF &p, const QPointF &a, const QPointF &b) {
  return QLineF(p, nearestOn(p, a, b)).length();
}
} // namespace

BreaksLayer *BreaksLayer::wire(MapArea &map, DateMenu &dates, DisplayOptions &layers, Temperature &legend) {
  auto *layer = new BreaksLayer(map, dates, layers);
  // The readout outlives the screen and its layer.
  legend.setRemark([layer = QPointer<BreaksLayer>(layer)](qreal x, qreal y) {
    const std::optional<Front> front = layer ? layer->frontAt(QPointF(x, y)) : std::nullopt;
    return front ? strengthText(*front) : QString();
  });
  return layer;
}

BreaksLayer::BreaksLayer(MapArea &map, DateMenu &dates, DisplayOptions &layers) :
    QObject(&map), m_map(map), m_dates(dates), m_layers(layers) {
  platform::DisplayObject *area = map.BreaksArea();
  auto *lines = new platform::DisplayObject(area);
  lines->setName(QStringLiteral("BreakLines"));
  lines->setMouseEnabled(false);
  lines->setMouseChildren(false);
  m_lines = lines;
  // One cached picture a date, faded as a whole; the earliest lowest.
  for (std::size_t k = std::size(DATE_ALPHA); k-- > 0;) {
    auto *date = new platform::DisplayObject(lines);
    date->setName(k == 0 ? QStringLiteral("BreaksShown") : u"BreaksBefore" + QString::number(k));
    date->setCacheAsBitmap(true);
    date->setAlpha(DATE_ALPHA[k]);
    m_dateLines[k] = date;
  }
  map.followers().add(area, [this](qreal scale) { redraw(scale); });
  connect(&map, &MapArea::sampledLayer, this, &BreaksLayer::onLayerSampled);
  connect(&m_store, &BreaksStore::ready, this, &BreaksLayer::onReady);
  // Below the map's own layer buttons, which are all placed by then.
  connect(&map, &MapArea::completed, this, &BreaksLayer::addButtons);
  connect(&dates, &DateMenu::dateShown, this, &BreaksLayer::onDateShown);
  // An earlier date copied into the store can now be read.
  connect(&dates, &DateMenu::storageProgress, this, &BreaksLayer::requestMissing);
}

void BreaksLayer::addButtons() {
  if (m_button)
    return;
  auto add = [this](const QString &id, const QString &label, bool on, void (BreaksLayer::*set)(bool)) {
    auto *button = new MyRadioButton(id, label);
    button->setSelected(on);
    m_map.addButton(button);
    connect(button, &MyRadioButton::switched, this, [this, set](const QString &, bool selected) {
      (this->*set)(selected);
      // As after any layer switch, the panel goes by itself.
      m_layers.hideWithDelay();
    });
    return button;
  };
  m_button = add(QStringLiteral("breaks"), QStringLiteral("Temperature breaks"), m_shown, &BreaksLayer::setShown);
  m_driftButton = add(QStringLiteral("breaksdrift"), QStringLiteral("Break drift"), m_drift, &BreaksLayer::setDrift);
}

quint32 BreaksLayer::colourFor(double gradientFPerNm) {
  // Weak, moderate and strong breaks: yellow, orange, red.
  if (gradientFPerNm < 1)
    return 0xFFE14D;
  if (gradientFPerNm < 2)
    return 0xFF8C1A;
  return 0xE0201B;
}

QString BreaksLayer::strengthText(const Front &front) {
  return u"Break " + QString::number(std::abs(front.deltaF), 'f', 1) + u" F, " +
         QString::number(front.gradientFPerNm, 'f', 1) + u" F/nm";
}

void BreaksLayer::setShown(bool on) {
  m_shown = on;
  if (!on && m_drift)
    setDrift(false);
  updateVisible();
  requestMissing();
  emit keyChanged();
}

bool BreaksLayer::shown() const { return m_shown; }

void BreaksLayer::setDrift(bool on) {
  m_drift = on;
  // The drift is drawn with the breaks, never alone.
  if (on && !m_shown)
    setShown(true);
  updateVisible();
  requestMissing();
  redraw(m_scale);
  emit keyChanged();
}

void BreaksLayer::updateVisible() {
  m_map.BreaksArea()->setVisibleFlag(m_shown);
  if (m_button && m_button->Selected() != m_shown)
    m_button->setSelected(m_shown);
  if (m_driftButton && m_driftButton->Selected() != m_drift)
    m_driftButton->setSelected(m_drift);
}

const std::vector<Front> &BreaksLayer::fronts() const {
  static const std::vector<Front> none;
  const auto it = m_fronts.find(imageName());
  return it == m_fronts.end() ? none : it->second;
}

BreaksLayer::Dated BreaksLayer::dated(const QString &imageName, const QString &id, const QString &min,
                                      const QString &max) {
  Dated d{imageName, id, 0, 0, QString(), QString()};
  if (const std::optional<Temperature::Range> r = Temperature::range(min, max, &d.refused)) {
    d.first = r->first;
    d.last = r->last;
  }
  return d;
}

void BreaksLayer::onDateShown(const QString &familyCode, const QString &storeName, const QString &min,
                              const QString &max) {
  if (familyCode != u"SST")
    return;
  const DateVO *row = m_dates.selectedDate();
  m_picked = dated(storeName, row ? row->Id : QString(), min, max);
  // The old date's lines go at once; the new ones come with its image.
  m_current.reset();
  redraw(m_scale);
  emit keyChanged();
}

void BreaksLayer::onLayerSampled(MapAreaVO *record) {
  if (!record || record->Name != u"sstlayer")
    return;
  platform::Bitmap *picture = pictureOf(record);
  if (!picture)
    return;
  const QRectF own = picture->contentBounds();
  if (own.isEmpty())
    return;
  m_toChart = picture->itemTransform(m_map.MainArea());
  m_imageSize = own.size().toSize();
  // Until a date is picked, the chart's own image, which shows the date
  // list's default date (known once the dates are bound).
  m_current = m_picked
                  ? *m_picked
                  : dated(ImageUrlLoader::baseImageName(record->Id, record->Name), QString(), record->Min, record->Max);
  requestMissing();
  redraw(m_scale);
  emit keyChanged();
}

std::vector<BreaksLayer::Dated> BreaksLayer::dates() const {
  if (!m_current)
    return {};
  std::vector<Dated> out{*m_current};
  // No list until the dated sections are bound.
  const DateList *list = m_dates.list(QStringLiteral("SST"));
  if (!list)
    return out;
  if (out.front().id.isEmpty() && list->selected())
    out.front().id = list->selected()->Id;
  for (const DateVO *row : list->rows())
    if (row->Id == out.front().id)
      out.front().label = row->Label;
  // The dates just before the shown one, latest first (ids are yyyymmdd).
  std::vector<const DateVO *> earlier;
  for (const DateVO *row : list->rows())
    if (!out.front().id.isEmpty() && row->Id < out.front().id)
      earlier.push_back(row);
  std::sort(earlier.begin(), earlier.end(), [](const DateVO *a, const DateVO *b) { return a->Id > b->Id; });
  for (std::size_t i = 0; i < earlier.size() && i < std::size_t(DRIFT_DATES); ++i) {
    out.push_back(dated(DateMenu::storeName(QStringLiteral("SST"), earlier[i]->Id), earlier[i]->Id, earlier[i]->Min,
                        earlier[i]->Max));
    out.back().label = earlier[i]->Label;
  }
  return out;
}

void BreaksLayer::requestMissing() {
  if (m_imageSize.isEmpty() || !m_shown)
    return;
  // The chart's coordinates, read now: the grid layer that makes them may
  // load after the SST layer. The picture spans the chart, so its corners
  // give the signed degrees of its edges, in any hemisphere.
  if (!m_map.navigation())
    return;
  const Coordinates c = m_map.coordinates();
  const QRectF onChart = m_toChart.mapRect(QRectF(QPointF(), QSizeF(m_imageSize)));
  const double north = c.latitude(onChart.top()), south = c.latitude(onChart.bottom());
  const double west = c.longitude(onChart.left()), east = c.longitude(onChart.right());
  if (std::abs(north - south) < LEAST_SPAN_DEGREES || std::abs(east - west) < LEAST_SPAN_DEGREES)
    return;
  const ChartScale scale = ChartScale::fromBounds(north, south, west, east, m_imageSize.width(), m_imageSize.height());
  const std::vector<Dated> all = dates();
  const std::size_t wanted = m_drift ? all.size() : std::min<std::size_t>(1, all.size());
  for (std::size_t i = 0; i < wanted; ++i) {
    const Dated &d = all[i];
    if (m_asked[d.imageName])
      continue;
    m_asked[d.imageName] = true;
    if (!d.refused.isEmpty()) {
      DebugWindow::write(u"\nBreaksLayer::requestMissing::" + d.imageName + u" range refused: " + d.refused);
      continue;
    }
    m_store.request(d.imageName, d.first, d.last, scale);
  }
}

void BreaksLayer::onReady(const QString &imageName, const std::vector<Front> &fronts) {
  m_fronts[imageName] = fronts;
  // None may mean the image is not stored yet: ask again when it may be.
  if (fronts.empty())
    m_asked.erase(imageName);
  const std::vector<Dated> all = dates();
  if (std::none_of(all.begin(), all.end(), [&](const Dated &d) { return d.imageName == imageName; }))
    return;
  redraw(m_scale);
  emit drawn();
}

std::optional<Front> BreaksLayer::frontAt(const QPointF &chartPoint) const {
  if (!m_shown)
    return std::nullopt;
  const qreal reach = TOUCH_SLOP / m_scale;
  const Front *nearest = nullptr;
  qreal best = reach;
  for (const Front &f : fronts())
    for (std::size_t i = 1; i < f.points.size(); ++i) {
      const qreal d = distanceTo(chartPoint, m_toChart.map(f.points[i - 1]), m_toChart.map(f.points[i]));
      if (d <= best) {
        best = d;
        nearest = &f;
      }
    }
  return nearest ? std::optional<Front>(*nearest) : std::nullopt;
}

std::optional<BreaksLayer::Nearest> BreaksLayer::nearest(const QPointF &chartPoint) const {
  if (!m_shown)
    return std::nullopt;
  std::optional<Nearest> best;
  qreal bestDistance = 0;
  for (const Front &f : fronts())
    for (std::size_t i = 1; i < f.points.size(); ++i) {
      const QPointF p = nearestOn(chartPoint, m_toChart.map(f.points[i - 1]), m_toChart.map(f.points[i]));
      const qreal d = QLineF(chartPoint, p).length();
      if (!best || d < bestDistance) {
        best = Nearest{f, p};
        bestDistance = d;
      }
    }
  return best;
}

void BreaksLayer::redraw(qreal scale) {
  m_scale = scale > 0 ? scale : 1;
  const std::vector<Dated> all = dates();
  const std::size_t drawn = m_drift ? all.size() : std::min<std::size_t>(1, all.size());
  for (std::size_t k = 0; k < std::size(DATE_ALPHA); ++k) {
    if (!m_dateLines[k])
      continue;
    platform::Graphics &g = m_dateLines[k]->graphics();
    g.clear();
    const auto it = k < drawn ? m_fronts.find(all[k].imageName) : m_fronts.end();
    if (it == m_fronts.end())
      continue;
    // A dark casing under every line of a date, then the lines: legible on
    // every colour of the palette.
    for (bool casing : {true, false})
      for (const Front &f : it->second) {
        if (f.points.size() < 2)
          continue;
        g.lineStyle((casing ? CASING_WIDTH : PEN_WIDTH) / m_scale,
                    casing ? CASING_COLOUR : colourFor(f.gradientFPerNm));
        const QPointF start = m_toChart.map(f.points.front());
        g.moveTo(start.x(), start.y());
        for (std::size_t i = 1; i < f.points.size(); ++i) {
          const QPointF p = m_toChart.map(f.points[i]);
          g.lineTo(p.x(), p.y());
        }
      }
  }
}

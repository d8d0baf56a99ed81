#include "BreaksLayer.h"

#include "chart/ChartBitmapCache.h"
#include "chart/Common.h"
#include "chart/MapArea.h"
#include "chart/MapAreaVO.h"
#include "layers/DateMenu.h"
#include "widgets/MyRadioButton.h"

#include "platform/DisplayObject.h"

namespace {
// Degrees of a label's degrees, minutes and seconds.
double degrees(int d, int m, int s) { return d + m / 60.0 + s / 3600.0; }

// The picture a layer record shows, if loaded.
platform::Bitmap *pictureOf(MapAreaVO *record) {
  for (platform::DisplayObject *c : record->children())
    if (auto *b = qobject_cast<platform::Bitmap *>(c))
      return b;
  return nullptr;
}
} // namespace

void BreaksLayer::wire(MapArea *map) {
  if (!map || !map->BreaksArea())
    return;
  delete inst;
  inst = new BreaksLayer(map);
}

BreaksLayer::BreaksLayer(MapArea *map) : QObject(map), m_map(map) {
  platform::DisplayObject *area = map->BreaksArea();
  auto *lines = new platform::DisplayObject(area);
  lines->setName(QStringLiteral("BreakLines"));
  lines->setMouseEnabled(false);
  lines->setCacheAsBitmap(true);
  m_lines = lines;
  map->followers().add(area, [this](qreal scale) { redraw(scale); });
  connect(map, &MapArea::sampledLayer, this, &BreaksLayer::onLayerSampled);
  connect(&m_store, &BreaksStore::ready, this, &BreaksLayer::onReady);
  // Below the map's own layer buttons, which are all placed by then.
  connect(map, &MapArea::completed, this, &BreaksLayer::addButton);
  if (DateMenu::inst)
    connect(DateMenu::inst, &DateMenu::dateShown, this, &BreaksLayer::onDateShown);
}

void BreaksLayer::addButton() {
  if (m_button || !m_map)
    return;
  auto *button = new MyRadioButton(QStringLiteral("breaks"), QStringLiteral("Temperature breaks"));
  button->setSelected(shown());
  m_map->addButton(button);
  m_button = button;
  connect(button, &MyRadioButton::switched, this, [this](const QString &, bool on) { setShown(on); });
}

quint32 BreaksLayer::colourFor(double gradientFPerNm) {
  // Weak, moderate and strong breaks: yellow, orange, red.
  if (gradientFPerNm < 1)
    return 0xFFE14D;
  if (gradientFPerNm < 2)
    return 0xFF8C1A;
  return 0xE0201B;
}

void BreaksLayer::setShown(bool on) {
  if (m_map && m_map->BreaksArea())
    m_map->BreaksArea()->setVisibleFlag(on);
  if (m_button && m_button->Selected() != on)
    m_button->setSelected(on);
}

bool BreaksLayer::shown() const { return m_map && m_map->BreaksArea() && m_map->BreaksArea()->visibleFlag(); }

void BreaksLayer::onDateShown(const QString &familyCode, const QString &storeName, const QString &min,
                              const QString &max) {
  if (familyCode != u"SST")
    return;
  // The old date's lines go at once; the new ones come with its image.
  m_imageName = storeName;
  m_first = min.toDouble();
  m_last = max.toDouble();
  m_fronts.clear();
  redraw(m_scale);
}

void BreaksLayer::onLayerSampled(MapAreaVO *record) {
  if (!record || record->Name != u"sstlayer" || m_imageName.isEmpty() || !m_map)
    return;
  platform::Bitmap *picture = pictureOf(record);
  if (!picture)
    return;
  const QRectF own = picture->contentBounds();
  if (own.isEmpty())
    return;
  m_pending = picture->itemTransform(m_map->MainArea());
  const double south = degrees(Common::stLatDe, Common::stLatMin, Common::stLatSec);
  const double north = degrees(Common::endLatDe, Common::endLatMin, Common::endLatSec);
  const double east = degrees(Common::stLongDe, Common::stLongMin, Common::stLongSec);
  const double west = degrees(Common::endLongDe, Common::endLongMin, Common::endLongSec);
  // The image is stored once it has decoded, so the store can read it now.
  m_store.request(m_imageName, m_first, m_last,
                  ChartScale::fromBounds(north, south, west, east, int(own.width()), int(own.height())));
}

void BreaksLayer::onReady(const QString &imageName, const std::vector<Front> &fronts) {
  if (imageName != m_imageName)
    return;
  m_fronts = fronts;
  m_toChart = m_pending;
  redraw(m_scale);
  emit drawn();
}

void BreaksLayer::redraw(qreal scale) {
  if (!m_lines)
    return;
  m_scale = scale > 0 ? scale : 1;
  platform::Graphics &g = m_lines->graphics();
  g.clear();
  for (const Front &f : m_fronts) {
    if (f.points.size() < 2)
      continue;
    g.lineStyle(PEN_WIDTH / m_scale, colourFor(f.gradientFPerNm));
    const QPointF start = m_toChart.map(f.points.front());
    g.moveTo(start.x(), start.y());
    for (std::size_t i = 1; i < f.points.size(); ++i) {
      const QPointF p = m_toChart.map(f.points[i]);
      g.lineTo(p.x(), p.y());
    }
  }
}

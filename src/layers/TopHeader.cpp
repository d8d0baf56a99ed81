#include "TopHeader.h"

#include "DateMenu.h"
#include "DisplayOptions.h"
#include "Temperature.h"
#include "TemperaturePalette.h"

#include "chart/LatLangLabel.h"
#include "chart/MapArea.h"
#include "chart/MapAreaVO.h"
#include "chart/ZoomMap.h"
#include "widgets/MyRadioButton.h"

#include "shell/Global.h"

#include "platform/Assets.h"
#include "platform/TextField.h"

#include <cmath>
#include <functional>
#include <utility>

using platform::DisplayObject;

namespace {
constexpr int BAR_HEIGHT = 11;

QString oneDecimal(double v) { return QString::number(v, 'f', 1); }

// The least room between two scale labels, in the drawer's units (about a
// space's width on the screen): closer, "50" and "100" read as "50100".
constexpr qreal LABEL_GAP = 5;

// Where a label's text lies along the bar, as its field aligns it.
std::pair<qreal, qreal> inkSpan(const platform::TextField *field) {
  const qreal w = field->textWidth();
  qreal left = field->x();
  if (field->defaultTextFormat().align == platform::TextFormat::Center)
    left = field->x() + (field->fieldWidth() - w) / 2;
  else if (field->defaultTextFormat().align == platform::TextFormat::Right)
    left = field->x() + field->fieldWidth() - w;
  return {left, left + w};
}

// A legend's scale labels, left to right.
QList<platform::TextField *> scaleLabelsOf(const DisplayObject *legend) {
  QStringList names{QStringLiteral("txtFirst")};
  for (int k = 1; k <= 7; ++k)
    names << QStringLiteral("txt") + QString::number(k);
  names << QStringLiteral("txtLast");
  if (!legend->child<platform::TextField>(names.first()))
    for (int n = 1; n <= 12; ++n)
      names << QStringLiteral("chTxt") + QString::number(n);
  QList<platform::TextField *> labels;
  for (const QString &name : names)
    if (auto *field = legend->child<platform::TextField>(name))
      labels << field;
  return labels;
}

// The palette as a strip, one pixel per position.
QImage paletteStrip() {
  QImage strip(TemperaturePalette::SIZE, BAR_HEIGHT, QImage::Format_RGB32);
  for (int y = 0; y < BAR_HEIGHT; ++y)
    for (int x = 0; x < TemperaturePalette::SIZE; ++x)
      strip.setPixel(x, y, 0xFF000000 | TemperaturePalette::colours()[std::size_t(x)]);
  return strip;
}
} // namespace

TopHeader::TopHeader(MapArea &map, DateMenu &dates, DisplayOptions &layers, ZoomMap &zoom, Temperature &legend,
                     DisplayObject *parent) :
    DisplayObject(parent),
    m_map(map), m_dates(dates), m_layers(layers), m_zoom(zoom), m_legend(legend) {
  setName(QStringLiteral("TopHeader"));
  build();
}

void TopHeader::build() {
  m_drawer = new DisplayObject(this);
  platform::Assets::build(m_drawer, QStringLiteral("TopHeaderMenu"));
  m_drawer->setName(QStringLiteral("TopHeaderMenu"));
  m_drawer->setScaleXY(DRAWER_SCALE);
  m_drawer->setPos(DRAWER_X, CLOSED_Y);
  // Nothing of the drawer shows above the chart window: the header bar's place.
  setMaskRect(QRectF(0, MapArea::TOP_MARGIN, 480, 320));
  m_hb = m_drawer->childByName(QStringLiteral("mcHBLegend"));
  m_sst = m_drawer->childByName(QStringLiteral("mcSSTLegend"));
  m_cfsst = m_drawer->childByName(QStringLiteral("mcCFSSTLegend"));
  m_chl = m_drawer->childByName(QStringLiteral("mcCHLegend"));
  m_bath = m_drawer->childByName(QStringLiteral("mcBathLegend"));
  m_buoys = m_drawer->childByName(QStringLiteral("mcBuoysLegend"));
  m_bite = m_drawer->childByName(QStringLiteral("mcBiteZoneLegend"));
  if (m_sst) {
    m_breaksKey = m_sst->childByName(QStringLiteral("mcBreaksKey"));
    if (m_breaksKey) {
      m_breaksKey->hide();
      m_breaksKey->setMouseChildren(false);
    }
  }
  m_mask = m_drawer->childByName(QStringLiteral("mcMask"));
  if (m_mask) {
    m_mask->setMouseEnabled(false);
    m_mask->setMouseChildren(false);
  }
  const QImage strip = paletteStrip();
  for (DisplayObject *legend : legends()) {
    if (!legend)
      continue;
    grey(legend, false);
    if (DisplayObject *bar = legend->childByName(QStringLiteral("mcBar"))) {
      auto *picture = new platform::Bitmap(strip, bar);
      picture->setSmoothing(false);
      picture->setMouseEnabled(false);
    }
    if (DisplayObject *mark = legend->childByName(QStringLiteral("mcIndicator"))) {
      mark->setMouseEnabled(false);
      mark->setX(-20);
    }
    skipBodyWhenCovered(legend);
    spaceLabels(legend);
    DisplayObject *tab = tabOf(legend);
    if (!tab)
      continue;
    tab->setButtonMode(true);
    tab->setMouseChildren(false);
    if (Global::isMobileMode()) {
      connect(tab, &DisplayObject::touchTap, this, [this, legend] { showHideLegend(legend, true); });
      connect(tab, &DisplayObject::touchEnd, this, [this] {
        // No navigation before the chart's grid layer has loaded.
        if (LatLangLabel *navigation = m_map.navigation())
          navigation->setIsMove(false);
      });
    } else {
      connect(tab, &DisplayObject::mouseDown, this, [this, legend] { showHideLegend(legend, true); });
    }
  }
}

// The legends lie on one another, each body on the same opaque background:
// only the top one's body shows, and every legend's tab beside the others.
// The bodies below are not drawn (they stay in the tree as they are).
void TopHeader::skipBodyWhenCovered(DisplayObject *legend) {
  const DisplayObject *tab = tabOf(legend);
  auto covered = [this, legend] {
    const DisplayObject *top = nullptr;
    for (const DisplayObject *c : m_drawer->children())
      if (isLegend(c))
        top = c;
    return top && top != legend && top->visibleFlag() && top->pos() == legend->pos() &&
           top->scaleX() == legend->scaleX() && top->scaleY() == legend->scaleY();
  };
  std::function<void(DisplayObject *)> mark = [&](DisplayObject *o) {
    if (o == tab)
      return;
    o->setOcclusionTest(covered);
    for (DisplayObject *c : o->children())
      mark(c);
  };
  mark(legend);
}

// Labels never overlap: the two ends always show, and an inner label that
// would come too close to one already kept (or to the last) is hidden. Hidden
// labels keep their text, which the readout reads.
void TopHeader::spaceLabels(DisplayObject *legend) {
  if (!legend)
    return;
  const QList<platform::TextField *> labels = scaleLabelsOf(legend);
  if (labels.size() < 2)
    return;
  const qreal lastLeft = inkSpan(labels.last()).first;
  qreal keptRight = inkSpan(labels.first()).second;
  for (int i = 1; i + 1 < labels.size(); ++i) {
    const auto [left, right] = inkSpan(labels.at(i));
    const bool fits = left >= keptRight + LABEL_GAP && right + LABEL_GAP <= lastLeft;
    labels.at(i)->setVisibleFlag(fits);
    if (fits)
      keptRight = right;
  }
  labels.first()->setVisibleFlag(true);
  labels.last()->setVisibleFlag(true);
}

DisplayObject *TopHeader::tabOf(const DisplayObject *legend) {
  return legend ? legend->childByName(QStringLiteral("btnX")) : nullptr;
}

DisplayObject *TopHeader::legend(const QString &name) const { return m_drawer->childByName(name); }

QList<DisplayObject *> TopHeader::legends() const { return {m_hb, m_sst, m_cfsst, m_chl, m_bite, m_bath, m_buoys}; }

// Asked on every paint of a legend's body: no list is made.
bool TopHeader::isLegend(const DisplayObject *o) const {
  return o && (o == m_hb || o == m_sst || o == m_cfsst || o == m_chl || o == m_bite || o == m_bath || o == m_buoys);
}

qreal TopHeader::openPosition(const DisplayObject *legend) const {
  // The breaks' key lies above the SST scale: shown, the legend opens tall.
  const bool breaksKey = legend == m_sst && m_breaksKey && m_breaksKey->visibleFlag();
  return legend == m_hb || legend == m_buoys || legend == m_bite || breaksKey ? TALL_Y : SHORT_Y;
}

void TopHeader::setBreaksKey(bool shown, const QStringList &driftDates) {
  if (!m_breaksKey)
    return;
  const bool wasOpenOnSST = m_last == m_sst && m_drawer->y() == openPosition(m_sst);
  m_breaksKey->setVisibleFlag(shown);
  if (DisplayObject *drift = m_breaksKey->childByName(QStringLiteral("mcDriftKey")))
    drift->setVisibleFlag(shown && !driftDates.isEmpty());
  // A shade for each date drawn, the shown date's first.
  for (int k = 1; k <= 3; ++k) {
    if (DisplayObject *date = m_breaksKey->findByName(u"mcDriftDate" + QString::number(k)))
      date->setVisibleFlag(k <= driftDates.size());
    if (auto *field =
            qobject_cast<platform::TextField *>(m_breaksKey->findByName(u"txtDriftDate" + QString::number(k))))
      field->setText(driftDates.value(k - 1));
  }
  // A drawer open on the SST legend grows or shrinks with its key.
  if (wasOpenOnSST && m_drawer->y() != openPosition(m_sst)) {
    m_drawer->setY(openPosition(m_sst));
    m_zoom.setY(m_drawer->y() + ZOOM_OFFSET);
  }
}

void TopHeader::showHideLegend(DisplayObject *legend, bool shown) {
  if (!legend)
    return;
  if (m_mask)
    m_drawer->raiseToTop(m_mask);
  const qreal open = openPosition(legend);
  if (!shown || (m_drawer->y() == open && m_last == legend)) {
    m_drawer->setY(CLOSED_Y);
  } else {
    m_drawer->setY(open);
    m_drawer->raiseToTop(legend);
    if (m_mask)
      m_drawer->raiseToTop(m_mask);
  }
  m_zoom.setY(m_drawer->y() + ZOOM_OFFSET);
  m_last = legend;
}

void TopHeader::grey(DisplayObject *legend, bool on) {
  if (DisplayObject *overlay = legend ? legend->childByName(QStringLiteral("mcLegendDisable")) : nullptr) {
    overlay->setVisibleFlag(on);
    overlay->setMouseEnabled(false);
    overlay->setMouseChildren(false);
  }
}

void TopHeader::showOnlyDatePanel(const QString &panel) {
  for (const QString &name : DateMenu::PANELS)
    if (DisplayObject *p = m_dates.panel(name))
      p->setVisibleFlag(name == panel);
}

void TopHeader::closeDatePanel(const QString &panel) {
  if (DisplayObject *p = m_dates.panel(panel))
    p->hide();
  if (DisplayObject *notice = m_dates.notice())
    notice->show();
}

void TopHeader::displayLegend(const QString &layerName, bool shown) {
  m_layers.hideWithDelay();
  if (DisplayObject *notice = m_dates.notice())
    notice->hide();

  if (layerName == u"hotebytelocation") {
    grey(m_hb, !shown);
    showHideLegend(m_hb, shown);
  } else if (layerName == u"sstlayer") {
    if (shown) {
      grey(m_sst, false);
      grey(m_cfsst, true);
      grey(m_chl, true);
      grey(m_bite, true);
      showOnlyDatePanel(QStringLiteral("mcSSTDate"));
      disableOnlyRadioTypeButton(layerName, true);
      showHideLegend(m_sst, true);
    } else {
      grey(m_sst, true);
      closeDatePanel(QStringLiteral("mcSSTDate"));
      if (m_chl)
        m_drawer->raiseToTop(m_chl);
      showHideLegend(m_sst, false);
    }
  } else if (layerName == u"chllayer") {
    if (shown) {
      grey(m_chl, false);
      grey(m_sst, true);
      grey(m_cfsst, true);
      grey(m_bite, true);
      showOnlyDatePanel(QStringLiteral("mcCHLDate"));
      disableOnlyRadioTypeButton(layerName, true);
      showHideLegend(m_chl, true);
    } else {
      grey(m_chl, true);
      closeDatePanel(QStringLiteral("mcCHLDate"));
      if (m_sst)
        m_drawer->raiseToTop(m_sst);
      showHideLegend(m_chl, false);
    }
  } else if (layerName == u"cfsstimage") {
    if (shown) {
      grey(m_cfsst, false);
      grey(m_sst, true);
      grey(m_chl, true);
      grey(m_bite, true);
      showOnlyDatePanel(QStringLiteral("mcCFSSTDate"));
      disableOnlyRadioTypeButton(layerName, true);
      showHideLegend(m_cfsst, true);
    } else {
      grey(m_cfsst, true);
      closeDatePanel(QStringLiteral("mcCFSSTDate"));
      showHideLegend(m_cfsst, false);
    }
  } else if (layerName == u"bitezone") {
    // Its key is greyed while the layer is off; the drawer stays as it is.
    grey(m_bite, !shown);
    if (shown) {
      showOnlyDatePanel(QStringLiteral("mcBiteZoneDate"));
      disableOnlyRadioTypeButton(layerName, true);
    } else {
      closeDatePanel(QStringLiteral("mcBiteZoneDate"));
    }
  } else if (layerName == u"mapdetaillayer") {
    grey(m_bath, !shown);
    showHideLegend(m_bath, shown);
  } else if (layerName == u"buyos") {
    grey(m_buoys, !shown);
    showHideLegend(m_buoys, shown);
  }
}

void TopHeader::disableOnlyRadioTypeButton(const QString &layerName, bool) {
  for (MapAreaVO *record : m_map.LayerArray()) {
    if (record->Type != u"radio")
      continue;
    if (record->Name == layerName) {
      record->show();
      m_legend.bitmapDataForSelected(record);
    } else {
      record->hide();
      if (record->RadioButtonObject)
        record->RadioButtonObject->setSelected(false);
    }
  }
}

void TopHeader::loadDefaultImage(MapAreaVO *record) {
  if (record)
    m_map.loadLayerImage(record->Name, record->Path, QString());
}

void TopHeader::setHeighestDepth() {
  if (DisplayObject *p = parentObject())
    p->raiseToTop(this);
  displayLegend(QStringLiteral("sstlayer"), true);
}

void TopHeader::setLegendData(DisplayObject *legend, double first, double last) {
  if (!legend)
    return;
  auto set = [legend](const QString &name, const QString &text) {
    if (auto *field = legend->child<platform::TextField>(name))
      field->setText(text);
  };
  set(QStringLiteral("txtFirst"), oneDecimal(first));
  set(QStringLiteral("txtLast"), oneDecimal(last));
  for (int k = 1; k <= 7; ++k) {
    // Rounded to two decimals, halves upward, before the one-decimal form.
    const double v = std::floor((first + k * (last - first) / 8) * 100 + 0.5) / 100;
    set(QStringLiteral("txt") + QString::number(k), oneDecimal(v));
  }
  spaceLabels(legend);
}

void TopHeader::setSSTLegendData(double first, double last) { setLegendData(m_sst, first, last); }
void TopHeader::setCFSSTLegendData(double first, double last) { setLegendData(m_cfsst, first, last); }

bool TopHeader::checkSSTLayerVisible() const {
  DisplayObject *o = m_sst ? m_sst->childByName(QStringLiteral("mcLegendDisable")) : nullptr;
  return o && !o->visibleFlag();
}

bool TopHeader::checkCFSSTLayerVisible() const {
  DisplayObject *o = m_cfsst ? m_cfsst->childByName(QStringLiteral("mcLegendDisable")) : nullptr;
  return o && !o->visibleFlag();
}

void TopHeader::setIndicator(DisplayObject *legend, qreal x) {
  if (DisplayObject *mark = legend ? legend->childByName(QStringLiteral("mcIndicator")) : nullptr)
    mark->setX(x);
}

void TopHeader::setSSTIndicator(qreal x) { setIndicator(m_sst, x); }
void TopHeader::setCFSSTIndicator(qreal x) { setIndicator(m_cfsst, x); }
void TopHeader::setCHLIndicator(qreal x) { setIndicator(m_chl, x); }

QList<TopHeader::ScaleLabel> TopHeader::chlScale() const {
  QList<ScaleLabel> labels;
  for (int n = 1; n <= 12; ++n) {
    auto *field = m_chl ? m_chl->child<platform::TextField>(QStringLiteral("chTxt") + QString::number(n)) : nullptr;
    if (!field)
      continue;
    // The point of the bar a label marks: its left end, centre or right end,
    // as the label is aligned.
    qreal x = field->x() + field->fieldWidth() / 2;
    if (field->defaultTextFormat().align == platform::TextFormat::Left)
      x = field->x();
    else if (field->defaultTextFormat().align == platform::TextFormat::Right)
      x = field->x() + field->fieldWidth();
    labels.append({x, field->text().toDouble()});
  }
  return labels;
}

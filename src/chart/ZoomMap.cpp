#include "ZoomMap.h"

#include "ChartBitmapCache.h"
#include "ChartSnapshot.h"
#include "Common.h"
#include "LatLangLabel.h"
#include "MapArea.h"

#include "shell/DebugWindow.h"
#include "shell/Global.h"
#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/Clock.h"
#include "platform/DevicePixels.h"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cmath>

using platform::DisplayObject;

ZoomMap::ZoomMap(MapArea &map, const Common &common, DisplayObject *parent) :
    DisplayObject(parent), m_map(map), m_common(common) {
  setName(QStringLiteral("ZoomMap"));
  platform::Assets::build(this, QStringLiteral("ZoomMapBG"));
  m_plus = childByName(QStringLiteral("mcPlus"));
  m_minus = childByName(QStringLiteral("mcMinus"));
  if (DisplayObject *zoom = childByName(QStringLiteral("mcZoom"))) {
    for (const char *n : {"mcSlider", "mcPath"})
      if (DisplayObject *part = zoom->childByName(QString::fromLatin1(n))) {
        part->hide();
        part->setMouseEnabled(false);
      }
    zoom->setMouseEnabled(false);
    zoom->setMouseChildren(false);
  }
  m_commit = new platform::Timer(this);
  m_commit->setSingleShot(true);
  m_commit->setInterval(COMMIT_MS);
  connect(m_commit, &platform::Timer::timeout, this, &ZoomMap::redrawMap);
  // The buttons are drawn in this control's picture; a new look shows at once.
  setPaintsDescendants(true);
  for (DisplayObject *b : {m_plus, m_minus})
    if (b)
      connect(b, &DisplayObject::frameChanged, this, [this] { update(); });
  connect(this, &DisplayObject::addedToStage, this, &ZoomMap::onAddedToStage);
  if (scene())
    onAddedToStage();
  connect(&m_map, &MapArea::configured, this, &ZoomMap::configureZoomStep);
  connect(&m_map, &MapArea::navigationChanged, this, &ZoomMap::follow);
}

void ZoomMap::follow(LatLangLabel *navigation) {
  connect(navigation, &LatLangLabel::pinched, this, &ZoomMap::ResizeMap);
  connect(navigation, &LatLangLabel::pinchEnded, this, &ZoomMap::ShowActualMap);
}

void ZoomMap::onAddedToStage() {
  if (m_attached)
    return;
  m_attached = true;
  setRotationDegrees(-90);
  setPos(30, 140);
  setMouseEnabled(false);
  for (DisplayObject *b : {m_plus, m_minus}) {
    if (!b)
      continue;
    b->setMouseChildren(false);
    b->setButtonMode(true);
  }
  if (m_minus)
    m_minus->gotoAndStop(2);
  // With the mouse, a click at the limit changes nothing.
  const bool mouse = !Global::isMobileMode();
  shell::onTap(m_plus, this, [this, mouse] {
    if (!mouse || m_level < MAX_LEVEL)
      plus();
  });
  shell::onTap(m_minus, this, [this, mouse] {
    if (!mouse || m_level > 0)
      minus();
  });
}

void ZoomMap::plus() {
  if (m_level > 8)
    m_level = 8;
  if (m_level < MAX_LEVEL) {
    m_level = std::floor(m_level) + 1;
    zoomPercent();
    if (m_minus)
      m_minus->gotoAndStop(1);
  }
  if (m_level >= MAX_LEVEL && m_plus)
    m_plus->gotoAndStop(2);
  ShowActualMap();
}

void ZoomMap::minus() {
  if (m_level < 1)
    m_level = 1;
  if (m_level > 0) {
    if (m_plus)
      m_plus->gotoAndStop(1);
    m_level = std::floor(m_level) - 1;
    zoomPercent();
  }
  if (m_level <= 0 && m_minus)
    m_minus->gotoAndStop(2);
  ShowActualMap();
}

qreal ZoomMap::ResizeMap(qreal level) {
  DebugWindow::write(QStringLiteral("ZoomMap::ResizeMap::") + QString::number(m_level) + QStringLiteral("::") +
                     QString::number(level));
  m_level = level;
  if (m_level <= 0) {
    if (m_minus)
      m_minus->gotoAndStop(2);
    m_level = 0;
  } else if (m_minus) {
    m_minus->gotoAndStop(1);
  }
  if (m_level >= MAX_LEVEL) {
    if (m_plus)
      m_plus->gotoAndStop(2);
    m_level = MAX_LEVEL;
  } else if (m_plus) {
    m_plus->gotoAndStop(1);
  }
  zoomPercent();
  return 1 + m_level * m_step;
}

qint64 ZoomMap::memoryKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return 0;
}

void ZoomMap::zoomPercent() {
  m_commit->stop();
  ChartBitmapCache *chart = m_map.MainArea();
  if (!m_holder) {
    DebugWindow::write(QStringLiteral("ZoomMap::zoomPercent::memory::") + QString::number(memoryKb()));
    const qreal W = m_common.AreaWidth(), H = m_common.AreaHeight();
    // The pictures the chart is already drawn from, at the resolution the
    // window shows the whole chart with at scale 1.
    qreal shown = chart->shownScale();
    qreal overviewScale = shown > 0 ? shown / m_map.MainContainerArea()->scaleX() : 1;
    auto *picture = new ChartSnapshot(chart->snapshot(overviewScale), QRectF(-W / 2, -H / 2, W, H));
    picture->setSmoothing(true);
    auto *holder = new DisplayObject;
    holder->setName(QStringLiteral("BMPArea"));
    holder->addChild(picture);
    picture->setPos(-W / 2, -H / 2);
    m_map.MainAreaBMP()->addChild(holder);
    holder->setPos(chart->pos());
    m_holder = holder;
    m_map.setZoomLayerVisible(true);
  }
  qreal committed = m_map.MainContainerArea()->scaleX();
  qreal applied = 1 + m_level * m_step;
  m_map.MainAreaBMP()->setScaleXY(applied / committed);
  // Before the first map document there is no navigation to tell.
  if (LatLangLabel *navigation = m_map.navigation()) {
    navigation->setZoomScale(applied);
    navigation->AdjustBMPMap(*m_holder);
  }
  DebugWindow::write(QStringLiteral("ZoomMap::zoomPercent::memory::") + QString::number(memoryKb()));
}

void ZoomMap::ShowActualMap() {
  m_commit->stop();
  m_commit->start();
}

bool ZoomMap::commitPending() const { return m_commit->isActive(); }

void ZoomMap::releaseSnapshot() {
  if (!m_holder)
    return;
  m_holder->removeFromParent();
  delete m_holder.data();
  m_holder = nullptr;
}

void ZoomMap::redrawMap() {
  LatLangLabel *navigation = m_map.navigation();
  if (m_holder) {
    qreal applied = 1 + m_level * m_step;
    m_map.setChartScale(applied);
    m_map.MainAreaBMP()->setScaleXY(1);
    if (navigation)
      navigation->redraw();
    releaseSnapshot();
  }
  if (navigation)
    navigation->CheckFigureTouch();
  else
    m_map.setZoomLayerVisible(false);
  m_commit->stop();
  DebugWindow::write(QStringLiteral("ZoomMap::redrawMap::memory::") + QString::number(memoryKb()));
}

void ZoomMap::setHighestDepth() {
  if (DisplayObject *p = parentObject())
    p->raiseToTop(this);
}

ZoomMap::Look ZoomMap::look(const QTransform &world) const {
  return {QTransform(world.m11(), world.m12(), world.m21(), world.m22(), 0, 0), m_plus ? m_plus->currentFrame() : 0,
          m_minus ? m_minus->currentFrame() : 0};
}

QRectF ZoomMap::boundingRect() const { return DisplayObject::boundingRect() | contentBounds().adjusted(-1, -1, 1, 1); }

void ZoomMap::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) {
  const QTransform world = platform::deviceTransform(painter);
  const Look now = look(world);
  // The filters (the night look) go into the pictures: new ones, new pictures.
  if (filters() != m_pictureFilters) {
    m_pictures.clear();
    m_pictureFilters = filters();
  }
  auto it = std::find_if(m_pictures.begin(), m_pictures.end(), [&now](const Picture &p) { return p.look == now; });
  if (it == m_pictures.end()) {
    Picture made{now, QImage(), now.linear.mapRect(contentBounds()).toAlignedRect().adjusted(-1, -1, 1, 1)};
    if (made.device.isEmpty())
      return;
    made.image = QImage(made.device.size(), QImage::Format_ARGB32_Premultiplied);
    made.image.fill(Qt::transparent);
    QPainter p(&made.image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    p.translate(-made.device.left(), -made.device.top());
    p.setTransform(now.linear, true);
    paintTree(&p);
    p.end();
    if (!m_pictureFilters.isEmpty())
      made.image = platform::BitmapFilter::apply(made.image, m_pictureFilters, 1);
    ++m_renders;
    // A button's new look replaces the pictures of the old one.
    m_pictures.removeIf(
        [&now](const Picture &p) { return p.look.plusFrame != now.plusFrame || p.look.minusFrame != now.minusFrame; });
    if (m_pictures.size() >= 2)
      m_pictures.removeFirst();
    m_pictures.append(std::move(made));
    it = m_pictures.end() - 1;
  } else {
    m_pictures.move(int(it - m_pictures.begin()), int(m_pictures.size()) - 1);
    it = m_pictures.end() - 1;
  }
  painter->save();
  platform::drawInDevicePixels(painter, QPointF(std::round(world.dx()), std::round(world.dy())));
  // At whole pixels smoothing changes nothing, and without it the raster
  // engine blends the picture in one call instead of span by span.
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter->drawImage(it->device.topLeft(), it->image);
  painter->restore();
}

/*
 * Shows the regions as rows of a QListWidget placed in the graphics scene, and scrolls them with
 * its own press, move and release handlers instead of the widget's. m_offset is the wanted scroll
 * position and may lie beyond either end; apply() turns it into a scroll bar value and a shift of
 * the proxy. A press stops running momentum, moves change m_offset, and the release measures a
 * speed that step() then lets fade frame by frame. A tap that was neither a drag nor a catch of a
 * moving list dispatches REGION_SELECTED with the row's id and name.
 */
#include "ScrollingList.h"

#include "DeviceServices.h"

#include "shell/DebugWindow.h"
#include "shell/Events.h"
#include "shell/Global.h"
#include "shell/Tap.h"

#include "platform/Clock.h"
#include "platform/Stage.h"

#include <QGraphicsProxyWidget>
#include <QGuiApplication>
#include <QListWidget>
#include <QScrollBar>

#include <cmath>

using platform::DisplayObject;
using platform::PointerEvent;
using platform::Stage;

namespace {
// Movement before a press becomes a drag (a tap stays within it).
constexpr qreal DRAG_THRESHOLD = 6;
// The release speed is measured over the last part of the drag.
constexpr qint64 VELOCITY_WINDOW_MS = 100;
// Caps the release speed in both directions, so one jerky sample cannot throw the list arbitrarily
// far.
constexpr qreal MAX_VELOCITY = 4.0; // px/ms
// Momentum fades exponentially with this time constant, as on phones.
constexpr qreal DECELERATION_MS = 325;
constexpr qreal STOP_VELOCITY = 0.02;
// A press on a list moving faster than this only stops it.
constexpr qreal CATCH_VELOCITY = 0.1;
// Beyond an end the list follows the finger by half and springs back.
constexpr qreal EDGE_RESISTANCE = 0.5;
constexpr qreal EDGE_BRAKE_MS = 40;
constexpr qreal SPRING_MS = 90;

// Name of the property that marks the stage as already having the key handlers. The mark lives on
// the stage because it must outlast any single list.
const char *KEYS_REGISTERED = "fishchartRegionKeys";
} // namespace

ScrollingList::ScrollingList(const QList<QDomElement> &regions, DisplayObject *parent) :
    DisplayObject(parent), m_regions(regions) {
  setName(QStringLiteral("ScrollingList"));
  connect(this, &DisplayObject::addedToStage, this, &ScrollingList::onAddedToStage_EH);
  if (Global::isMobileMode())
    connect(this, &DisplayObject::touchBegin, this, &ScrollingList::onPress_TEH);
  else
    connect(this, &DisplayObject::mouseDown, this, &ScrollingList::onPress_TEH);
  shell::onTap(this, this, &ScrollingList::onTap_TEH);
  // A list created under a parent that is already in a scene builds at once; m_built makes a later
  // addedToStage harmless.
  if (scene())
    onAddedToStage_EH();
}

ScrollingList::~ScrollingList() = default;

void ScrollingList::onAddedToStage_EH() {
  if (m_built)
    return;
  m_built = true;
  Stage *stage = Stage::instance();
  if (stage && !stage->property(KEYS_REGISTERED).toBool()) {
    // These stay for the rest of the run: from the first list on, Back
    // closes the application on every screen.
    stage->setProperty(KEYS_REGISTERED, true);
    // The stage is the context here, not this list, so the connection survives the list. Without
    // the property check each new list would add another handler.
    connect(stage, &Stage::backKey, stage, [](bool *cancel) {
      *cancel = true;
      DeviceServices::closeApplication();
    });
    connect(stage, &Stage::searchKey, stage, [](bool *cancel) { *cancel = true; });
  }
  if (stage) {
    // Moves and releases are taken from the stage, so a drag goes on, and ends properly, when the
    // finger leaves the list.
    connect(stage, &Stage::resized, this, &ScrollingList::resizeToScreen);
    if (Global::isMobileMode()) {
      connect(stage, &Stage::stageTouchMove, this, &ScrollingList::onMove_TEH);
      connect(stage, &Stage::stageTouchEnd, this, &ScrollingList::onRelease_TEH);
    } else {
      connect(stage, &Stage::stageMouseMove, this, &ScrollingList::onMove_TEH);
      connect(stage, &Stage::stageMouseUp, this, &ScrollingList::onRelease_TEH);
    }
  }
  if (DeviceServices::isArm()) {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive)
        DeviceServices::keepAwake();
    });
  }
  createControl();
}

void ScrollingList::createControl() {
  m_list = new QListWidget;
  m_list->setFrameShape(QFrame::NoFrame);
  m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setFocusPolicy(Qt::NoFocus);
  m_list->setUniformItemSizes(true);
  m_list->setTextElideMode(Qt::ElideRight);
  QFont font(QStringLiteral("Verdana"));
  font.setPixelSize(16);
  m_list->setFont(font);
  m_list->setStyleSheet(QStringLiteral("QListWidget { background: #333333; color: #FFFFFF; border: none; outline: 0; }"
                                       "QListWidget::item { border-bottom: 1px solid #4A4A4A; padding-left: 16px; }"
                                       "QListWidget::item:selected { background: #1FA3B8; color: #FFFFFF; }"));
  for (const QDomElement &region : std::as_const(m_regions)) {
    QString idText = region.firstChildElement(QStringLiteral("id")).text().trimmed();
    bool ok = false;
    qlonglong id = idText.toLongLong(&ok);
    if (!ok) {
      // Its identifier would name no region folder and no request.
      DebugWindow::write(QStringLiteral("\nScrollingList::createControl::region without a numeric id skipped"));
      continue;
    }
    auto *item = new QListWidgetItem(region.firstChildElement(QStringLiteral("name")).text());
    // The id travels with the item because skipped regions shift the rows: row 3 need not be the
    // fourth entry of m_regions.
    item->setData(Qt::UserRole, id);
    item->setSizeHint(QSize(Stage::WIDTH, ROW_HEIGHT));
    m_list->addItem(item);
  }
  m_proxy = new QGraphicsProxyWidget(this);
  // Every press goes through our own handlers, on the clock, in both modes.
  m_proxy->setAcceptedMouseButtons(Qt::NoButton);
  m_proxy->setWidget(m_list);
  connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    // apply() also triggers this signal. Without the flag its rounded value would be written back,
    // turning an offset of 10.4 into 10 and one beyond an end into the end itself.
    if (m_applying)
      return;
    // Moved by the control itself (a mouse wheel): carry on from there.
    stopMomentum();
    m_offset = value;
  });
  resizeToScreen();
}

void ScrollingList::resizeToScreen() {
  if (!m_list)
    return;
  qreal w = Stage::WIDTH;
  qreal h = Stage::HEIGHT - HEADER_HEIGHT;
  prepareGeometryChange();
  graphics().clear();
  graphics().beginFill(0x333333);
  graphics().drawRect(0, 0, w, h);
  graphics().endFill();
  setMaskRect(QRectF(0, 0, w, h));
  m_proxy->resize(w, h);
  // The layout is redone before apply(), so that the scroll bar's range fits the new size when its
  // value is set.
  m_list->doItemsLayout();
  apply();
}

int ScrollingList::rowCount() const { return m_list ? m_list->count() : 0; }

QString ScrollingList::rowText(int row) const {
  QListWidgetItem *item = m_list ? m_list->item(row) : nullptr;
  return item ? item->text() : QString();
}

qlonglong ScrollingList::rowIndex(int row) const {
  QListWidgetItem *item = m_list ? m_list->item(row) : nullptr;
  return item ? item->data(Qt::UserRole).toLongLong() : -1;
}

qreal ScrollingList::maxScrollPosition() const {
  if (!m_list)
    return 0;
  // Content height less visible height: 1000 pixels of rows in a 600 pixel window can scroll by
  // 400. A list shorter than the window gives 0 instead of a negative range.
  return std::max<qreal>(0, rowCount() * ROW_HEIGHT - (Stage::HEIGHT - HEADER_HEIGHT));
}

void ScrollingList::onPress_TEH(const PointerEvent &event) {
  // The value -2 means that no press is being followed. A second finger is ignored until the first
  // one's release sets it back.
  if (m_touchId != -2)
    return; // one finger scrolls
  m_touchId = event.touchId;
  // Must be worked out before stopMomentum() clears m_animating and the speed is zeroed.
  // onTap_TEH() uses it to ignore the tap that merely caught a moving list.
  m_stoppedAFling = m_animating && std::abs(m_velocity) > CATCH_VELOCITY;
  stopMomentum();
  m_velocity = 0;
  m_dragging = false;
  m_pressY = event.stagePos.y();
  m_pressOffset = m_offset;
  m_samples = {{platform::Clock::instance().now(), m_pressY}};
}

void ScrollingList::onMove_TEH(const PointerEvent &event) {
  if (event.touchId != m_touchId || m_touchId == -2)
    return;
  qreal y = event.stagePos.y();
  qreal dy = y - m_pressY;
  if (!m_dragging) {
    if (std::abs(dy) <= DRAG_THRESHOLD)
      return;
    m_dragging = true;
  }
  qreal max = maxScrollPosition();
  // Computed from the press point rather than step by step, so errors do not add up. A finger
  // moving down lowers the offset: pressed at 100 and moved down by 140, the target is -40, halved
  // to -20. With an end at 400, a target of 440 becomes 420.
  qreal target = m_pressOffset - dy;
  if (target < 0)
    target *= EDGE_RESISTANCE;
  else if (target > max)
    target = max + (target - max) * EDGE_RESISTANCE;
  m_offset = target;
  apply();
  qint64 now = platform::Clock::instance().now();
  m_samples.append({now, y});
  // At least two samples are kept, however old; the release applies the time window again.
  while (m_samples.size() > 2 && m_samples.first().time < now - VELOCITY_WINDOW_MS)
    m_samples.removeFirst();
}

void ScrollingList::onRelease_TEH(const PointerEvent &event) {
  if (event.touchId != m_touchId || m_touchId == -2)
    return;
  // The release position counts as a last move, so the final stretch of the drag enters both the
  // offset and the speed.
  onMove_TEH(event);
  m_touchId = -2;
  m_velocity = 0;
  qint64 now = platform::Clock::instance().now();
  if (m_dragging) {
    // Only the last part of the drag counts: a finger that came to rest
    // before it lifted leaves the list at rest.
    QList<Sample> recent;
    for (const Sample &s : std::as_const(m_samples))
      if (s.time >= now - VELOCITY_WINDOW_MS)
        recent.append(s);
    // The times must differ, or the division would be by zero. The sign is turned because the
    // content moves against the offset: from y 300 to 260 in 80 ms gives 0.5 px/ms, further down
    // the list.
    if (recent.size() >= 2 && recent.last().time > recent.first().time)
      m_velocity = -(recent.last().y - recent.first().y) / qreal(recent.last().time - recent.first().time);
    m_velocity = std::clamp(m_velocity, -MAX_VELOCITY, MAX_VELOCITY);
  }
  m_samples.clear();
  // Called without a drag as well: a press may have halted the list beyond an end, and it still
  // has to spring back.
  startMomentum();
}

void ScrollingList::onTap_TEH(const PointerEvent &event) {
  // Both flags keep their values after the release and are set anew by the next press, so a tap
  // reported after the release is still judged by its own gesture.
  if (m_dragging || m_stoppedAFling || !m_list)
    return;
  // Taking off the proxy's position allows for its shift while the list stands beyond an end, so
  // the row under the finger is the one found.
  QPointF local = mapFromScene(event.stagePos) - m_proxy->pos();
  QPoint inViewport = m_list->viewport()->mapFrom(m_list, local.toPoint());
  QListWidgetItem *item = m_list->itemAt(inViewport);
  if (!item)
    return;
  m_list->setCurrentItem(item);
  QVariantMap record{{QStringLiteral("id"), item->data(Qt::UserRole).toLongLong()},
                     {QStringLiteral("name"), item->text()}};
  Events::dispatch(this, UIEvent(UIEvent::REGION_SELECTED, nullptr, record));
}

void ScrollingList::startMomentum() {
  bool outside = m_offset < 0 || m_offset > maxScrollPosition();
  // Beyond an end the animation starts even at zero speed, since the spring has to bring the list
  // back.
  if (!outside && std::abs(m_velocity) < STOP_VELOCITY) {
    m_velocity = 0;
    return;
  }
  m_animating = true;
  m_lastStep = platform::Clock::instance().now();
  if (!m_frame)
    m_frame = platform::Clock::instance().onFrame(this, [this] { step(); });
}

// Leaves m_velocity alone; callers that need it at zero set it themselves.
void ScrollingList::stopMomentum() {
  m_animating = false;
  if (m_frame)
    disconnect(m_frame);
  m_frame = {};
}

void ScrollingList::step() {
  qint64 now = platform::Clock::instance().now();
  qreal dt = qreal(now - m_lastStep);
  m_lastStep = now;
  // Two calls at the same clock time would move nothing, so the step is skipped.
  if (dt <= 0)
    return;
  qreal max = maxScrollPosition();
  if (m_offset < 0 || m_offset > max) {
    // Past an end: the push bleeds off quickly and the edge pulls back.
    qreal fade = std::exp(-dt / EDGE_BRAKE_MS);
    m_offset += m_velocity * EDGE_BRAKE_MS * (1 - fade);
    m_velocity *= fade;
    qreal bound = m_offset < 0 ? 0 : max;
    qreal excess = (m_offset - bound) * std::exp(-dt / SPRING_MS);
    m_offset = bound + excess;
    // The spring only approaches the end and would never quite reach it, so within half a pixel
    // and at low speed the offset is set exactly.
    if (std::abs(excess) < 0.5 && std::abs(m_velocity) < STOP_VELOCITY) {
      m_offset = bound;
      m_velocity = 0;
      stopMomentum();
    }
  } else {
    qreal fade = std::exp(-dt / DECELERATION_MS);
    // The exact distance covered at a fading speed, so the path does not depend on the frame rate.
    // At 1 px/ms a 16 ms step moves about 15.6 pixels and leaves about 0.95 px/ms; the whole glide
    // covers at most 325 pixels.
    m_offset += m_velocity * DECELERATION_MS * (1 - fade);
    m_velocity *= fade;
    // If this very step crossed an end, the animation keeps running even at low speed, so that the
    // next step can pull the list back.
    if (std::abs(m_velocity) < STOP_VELOCITY && m_offset >= 0 && m_offset <= max) {
      m_velocity = 0;
      stopMomentum();
    }
  }
  apply();
}

void ScrollingList::apply() {
  if (!m_list)
    return;
  qreal max = maxScrollPosition();
  // The scroll bar can show only the part within the range; the rest shifts the proxy. At offset
  // -20 the bar is at 0 and the list hangs 20 pixels lower; at 420 with an end at 400 the bar is
  // at 400 and the list sits 20 pixels higher.
  qreal inside = std::clamp(m_offset, qreal(0), max);
  m_applying = true;
  m_list->verticalScrollBar()->setValue(qRound(inside));
  m_applying = false;
  m_proxy->setY(inside - m_offset);
}

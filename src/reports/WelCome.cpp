#include "WelCome.h"

#include "ArcGraph.h"
#include "BuoysReport.h"
#include "HoteByteReport.h"
#include "WrittenReports.h"

#include "layers/CategoryMenu.h"
#include "services/ReportsRequest.h"
#include "services/TideDataRequest.h"

#include "shell/Global.h"
#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/Clock.h"
#include "platform/Stage.h"
#include "platform/Tween.h"

#include <cmath>

using platform::DisplayObject;
using platform::PointerEvent;

namespace {
// Targets closer than this are one: the finger's x within the moving panel
// carries rounding noise.
constexpr qreal SAME_TARGET = 0.01;
} // namespace

WelCome::WelCome(DisplayObject *parent) : DisplayObject(parent) {
  setName(QStringLiteral("WelCome"));
  platform::Assets::build(this, QStringLiteral("WelComeBG"));
  m_chart = container("mcChart");
  // The written reports take the place the layout keeps for them.
  m_written = new WrittenReports;
  if (DisplayObject *spot = childByName(QStringLiteral("mcWritten"))) {
    m_written->setPos(spot->pos());
    int index = childIndex(spot);
    spot->removeFromParentAndDelete();
    addChildAt(m_written, index);
  } else {
    addChild(m_written);
  }
  m_written->setName(QStringLiteral("mcWritten"));
  m_buoy = container("mcBuoyData");
  platform::Assets::build(m_buoy, QStringLiteral("BuoysReportBG"));
  m_route = container("mcRoutePlaning");
  m_hotBite = container("mcHotBiteReport");
  platform::Assets::build(m_hotBite, QStringLiteral("HotBiteReportBG"));
  m_help = container("mcHelp");
  m_animation = container("mcAnimation");
  m_welcome = container("mcWelcome");
  m_containers = {m_chart, m_written, m_buoy, m_route, m_hotBite, m_help, m_animation, m_welcome};
  connect(this, &DisplayObject::xChanged, this, &WelCome::updateMask);
  connect(this, &DisplayObject::yChanged, this, &WelCome::updateMask);
  connect(this, &DisplayObject::addedToStage, this, &WelCome::onAddedToStage_EH);
}

WelCome::~WelCome() {
  disconnect(m_frame);
  if (m_close)
    m_close->removeFromParentAndDelete();
}

void WelCome::attachReports(HoteByteReport &hotBites, BuoysReport &buoys) {
  buoys.init(m_buoy);
  connect(this, &WelCome::hidden, &buoys, &BuoysReport::removeAllReference);
  hotBites.init(m_hotBite);
  connect(this, &WelCome::hidden, &hotBites, [report = &hotBites] {
    report->removeAllReference();
    if (report->categoryMenu())
      report->categoryMenu()->hide();
  });
}

TideDataRequest *WelCome::tideRequest() const { return m_tides; }

ArcGraph *WelCome::tideGraph() const { return m_graph; }

void WelCome::sendReportRequests() {
  if (m_tides)
    m_tides->deleteLater();
  m_tides = new TideDataRequest(this);
  TideDataRequest *tides = m_tides;
  connect(tides, &RegionDocumentRequest::loaded, this, [this, tides] {
    if (m_graph)
      m_graph->removeFromParentAndDelete();
    // A shallow copy: the catch log's form reads the same readings.
    m_tideDocument = tides->MapXml.value_or(QDomDocument());
    m_tideLoadedAt = platform::Clock::instance().wallTime();
    // The graph takes the document: a later redraw needs a new reply.
    m_graph = new ArcGraph(std::exchange(tides->MapXml, std::nullopt));
    ChartContainer()->addChild(m_graph);
  });
  tides->sendRequest();
  if (m_reports)
    m_reports->deleteLater();
  m_reports = new ReportsRequest(this);
  ReportsRequest *reports = m_reports;
  connect(reports, &RegionDocumentRequest::loaded, this,
          [this, reports] { WrittenContainer()->setContent(reports->MapXml); });
  reports->sendRequest();
}

DisplayObject *WelCome::container(const char *name) {
  QString n = QString::fromLatin1(name);
  DisplayObject *c = childByName(n);
  if (!c) {
    c = new DisplayObject(this);
    c->setName(n);
  }
  return c;
}

void WelCome::onAddedToStage_EH() {
  if (m_placed)
    return;
  m_placed = true;
  setPos(LEFT, TOP);
  hideAll();
  // The buoy and hot-bite reports start on their containers when they exist.
  if (DisplayObject *screen = Global::stage                 ? Global::stage.data()
                              : platform::Stage::instance() ? platform::Stage::instance()->root()
                                                            : nullptr) {
    m_close = platform::Assets::create(QStringLiteral("CloseReport"), screen);
    m_close->setName(QStringLiteral("CloseReport"));
    m_close->setButtonMode(true);
    m_close->setMouseChildren(false);
    m_close->setPos((platform::Stage::WIDTH - m_close->width()) / 2,
                    platform::Stage::HEIGHT - m_close->height() - CLOSE_BOTTOM_GAP);
    m_close->hide();
    shell::onTap(m_close, this, [this](const PointerEvent &) { hide(); });
  }
  if (Global::isMobileMode())
    connect(this, &DisplayObject::touchBegin, this, &WelCome::onTouchBegin_TEH);
  else
    connect(this, &DisplayObject::mouseDown, this, &WelCome::onTouchBegin_TEH);
  if (auto *stage = platform::Stage::instance()) {
    if (Global::isMobileMode())
      connect(stage, &platform::Stage::stageTouchEnd, this, &WelCome::onTouchEnd_TEH);
    else
      connect(stage, &platform::Stage::stageMouseUp, this, &WelCome::onTouchEnd_TEH);
  }
  updateMask();
  DisplayObject::hide();
}

QRectF WelCome::maskRect() const { return {LEFT, MASK_Y, m_roomRight - LEFT, m_roomHeight + 10}; }

void WelCome::updateMask() {
  // From the parent's coordinates into the panel's own, scaled to fit.
  const qreal s = scaleX() > 0 ? scaleX() : 1;
  const QRectF m = maskRect().translated(-pos());
  setMaskRect(QRectF(m.topLeft() / s, m.size() / s));
}

void WelCome::fitRoom(const QRectF &room) {
  m_hasRoom = true;
  m_roomRight = room.right();
  m_roomHeight = room.height();
  fit();
  updateMask();
  placeClose();
}

void WelCome::fit() {
  // Without a room the panel keeps its design size (and its drag).
  if (!m_hasRoom)
    return;
  const DisplayObject *shown = nullptr;
  for (const DisplayObject *c : std::as_const(m_containers))
    if (c->visibleFlag())
      shown = c;
  if (!shown)
    return;
  // The view's right edge in the panel, with the left margin on its right too.
  const qreal right = shown->transform().mapRect(shown->contentBounds()).translated(shown->pos()).right() + LEFT;
  const qreal room = m_roomRight - LEFT;
  const qreal s = right > room ? room / right : 1.0;
  const qreal before = scaleX();
  if (std::abs(s - before) < 1e-9)
    return;
  // Scaled about the layout's bottom edge, which stays on the screen's.
  const qreal bottom = layoutBottom();
  setScaleXY(s);
  setY(y() + bottom * (before - s));
  updateMask();
}

void WelCome::placeClose() {
  if (!m_close || !visibleFlag())
    return;
  const qreal s = scaleX();
  qreal y;
  if (m_written->visibleFlag())
    y = this->y() + s * m_written->y();
  else if (m_hotBite->visibleFlag())
    y = this->y() + s * m_hotBite->y();
  else
    y = this->y() - s * m_chart->y();
  m_close->setY(y);
}

qreal WelCome::layoutBottom() const {
  // The panel's background is a part of its own (night mode shades it apart).
  const DisplayObject *back = childByName(QStringLiteral("mcPanelBack"));
  return back ? back->transform().mapRect(back->contentBounds()).translated(back->pos()).bottom()
              : ownContentRect().bottom();
}

qreal WelCome::lowestX() const {
  // The layout's own width: the mask does not count.
  qreal own = width();
  if (hasMask()) {
    QRectF r = ownContentRect();
    for (const DisplayObject *c : children())
      r |= c->transform().mapRect(c->contentBounds()).translated(c->pos());
    own = r.width();
  }
  return LEFT - (own * scaleX() - maskRect().width()) / 2 + 2;
}

void WelCome::show() {
  if (visibleFlag()) {
    hide();
    return;
  }
  fit();
  DisplayObject::show();
  if (!m_close)
    return;
  placeClose();
  if (auto *p = m_close->parentObject())
    p->raiseToTop(m_close);
  m_close->show();
}

void WelCome::hide() {
  m_endX = 0;
  if (m_slide)
    m_slide->stop();
  setX(LEFT);
  if (m_close)
    m_close->hide();
  emit hidden();
  DisplayObject::hide();
  m_touchId = NO_TOUCH;
  disconnect(m_frame);
}

void WelCome::hideAll() {
  for (DisplayObject *c : m_containers)
    c->hide();
}

void WelCome::setHighestDepth() {
  if (DisplayObject *p = parentObject())
    p->raiseToTop(this);
}

qreal WelCome::fingerX() const {
  auto *stage = platform::Stage::instance();
  if (!stage)
    return 0;
  return fromLeft(m_touchId == -1 ? stage->mousePos() : stage->pointerPos(m_touchId));
}

qreal WelCome::fromLeft(const QPointF &scenePos) const {
  // In the parent's units: a panel scaled to fit moves with the finger.
  if (const DisplayObject *p = parentObject())
    return p->mapFromScene(scenePos).x() - x();
  return mapFromScene(scenePos).x();
}

void WelCome::onTouchBegin_TEH(const PointerEvent &event) {
  m_touchId = event.touchId;
  m_startX = fromLeft(event.stagePos);
  disconnect(m_frame);
  m_frame = platform::Clock::instance().onFrame(this, [this] { onEnterFrame_EH(); });
}

void WelCome::onEnterFrame_EH() {
  if (m_touchId == NO_TOUCH)
    return;
  m_endX = fingerX() - m_startX + x();
  qreal lowest = lowestX(), highest = highestX(), target = x();
  if (m_endX > lowest && m_endX < highest)
    target = m_endX;
  if (m_endX < lowest)
    target = lowest;
  if (m_endX > highest)
    target = highest;
  // The written reports scroll by themselves.
  if (m_written->visibleFlag())
    return;
  // A new target replaces the running slide; the same one lets it run on,
  // or a slide restarted every frame would never get past its first step.
  if (m_slide && m_slide->isRunning() && std::abs(m_slideTarget - target) < SAME_TARGET)
    return;
  if (m_slide)
    m_slide->stop();
  if (std::abs(target - x()) < SAME_TARGET)
    return;
  m_slideTarget = target;
  m_slide = platform::Tween::animate(this, platform::Tween::X, x(), target, SLIDE_MS);
}

void WelCome::onTouchEnd_TEH(const PointerEvent &event) {
  if (m_touchId == NO_TOUCH || event.touchId != m_touchId)
    return;
  m_touchId = NO_TOUCH;
  disconnect(m_frame);
  m_startX = fromLeft(event.stagePos);
}

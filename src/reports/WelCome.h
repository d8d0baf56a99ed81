#pragma once

#include "platform/Anchors.h"
#include "platform/DisplayObject.h"
#include "platform/Stage.h"

#include <QDateTime>
#include <QDomDocument>
#include <QMetaObject>
#include <QPointer>

namespace platform {
class Tween;
}
class ArcGraph;
class BuoysReport;
class HoteByteReport;
class ReportsRequest;
class TideDataRequest;
class WrittenReports;

// The sliding panel of the chart screen that hosts the report views: one
// container per view (tide chart, written reports, buoy data, route
// planning, hot-bite report, help, animation), shown inside a screen-wide
// mask, dragged sideways when wider than the screen, with a close button of
// its own on the screen root. On the chart screen it rests in the room
// left of the right menu (fitRoom): the mask ends at the room's right edge,
// and a view wider than the room is scaled down to fit it, its bottom edge
// kept where it was, so the menu's buttons stay reachable with it open.
//
// Ownership: the chart-screen builder makes one per chart screen in the
// chart screen's root container; the close button lies on the screen root
// and goes with the panel, as do the panel's tide and reports requests (its
// QObject children) and the tide graph (in its chart container). The
// session's hot-bite and buoy reports are only pointed at.
class WelCome : public platform::DisplayObject, public platform::FitsRoom {
  Q_OBJECT
public:
  static constexpr qreal LEFT = 3;
  static constexpr qreal TOP = 143;
  static constexpr qreal MASK_Y = -45;
  static constexpr int SLIDE_MS = 500;
  // The close button's top lies this far above the screen's bottom, less its height.
  static constexpr qreal CLOSE_BOTTOM_GAP = 140;

  explicit WelCome(platform::DisplayObject *parent = nullptr);
  ~WelCome() override;

  // The session's reports take their views on this panel, and let go of
  // them when it hides.
  void attachReports(HoteByteReport &hotBites, BuoysReport &buoys);

  // Sends the tide and written-reports requests of a loaded chart, each
  // replacing the one before: the tide graph is made in the chart container,
  // the written reports fill themselves.
  void sendReportRequests();
  TideDataRequest *tideRequest() const;
  // The graph of the latest tide document; none before one has come.
  ArcGraph *tideGraph() const;
  // The tide document the graph draws (null before one has come) and when
  // it came, in UTC: its first day is the graph's today.
  QDomDocument tideDocument() const { return m_tideDocument; }
  QDateTime tideLoadedAt() const { return m_tideLoadedAt; }

  // Opens the panel when hidden, closes it when shown.
  void show();
  void hide();
  void hideAll();
  void setHighestDepth();
  // The room the panel may cover, in its parent's coordinates; without one
  // it covers the design's screen.
  void fitRoom(const QRectF &room) override;

  platform::DisplayObject *ChartContainer() const { return m_chart; }
  WrittenReports *WrittenContainer() const { return m_written; }
  platform::DisplayObject *BuoyContainer() const { return m_buoy; }
  platform::DisplayObject *RoutePlaningContainer() const { return m_route; }
  platform::DisplayObject *HoteBiteContainer() const { return m_hotBite; }
  platform::DisplayObject *HelpContainer() const { return m_help; }
  platform::DisplayObject *AnimationContainer() const { return m_animation; }
  platform::DisplayObject *WelcomeContainer() const { return m_welcome; }

  platform::DisplayObject *closeButton() const { return m_close; }
  // The bottom edge of the layout, which stays on the screen's when the panel is scaled.
  qreal layoutBottom() const;
  // The drag's bounds for the panel's x.
  qreal lowestX() const;
  qreal highestX() const { return LEFT; }
  bool isFollowing() const { return m_touchId != NO_TOUCH; }
  // The mask in the chart screen's root container.
  QRectF maskRect() const;

signals:
  // The hot-bite and buoy reports drop their references, the category menu hides.
  void hidden();

private:
  static constexpr int NO_TOUCH = -1000;

  void onAddedToStage_EH();
  void onTouchBegin_TEH(const platform::PointerEvent &event);
  void onTouchEnd_TEH(const platform::PointerEvent &event);
  void onEnterFrame_EH();
  void updateMask();
  qreal fingerX() const;
  // A scene point's x from the panel's left edge, in its parent's units.
  qreal fromLeft(const QPointF &scenePos) const;
  // The scale at which the view shown fits the room (at most 1), and the
  // close button placed for the view shown.
  void fit();
  void placeClose();
  platform::DisplayObject *container(const char *name);

  platform::DisplayObject *m_chart = nullptr;
  WrittenReports *m_written = nullptr;
  platform::DisplayObject *m_buoy = nullptr;
  platform::DisplayObject *m_route = nullptr;
  platform::DisplayObject *m_hotBite = nullptr;
  platform::DisplayObject *m_help = nullptr;
  platform::DisplayObject *m_animation = nullptr;
  platform::DisplayObject *m_welcome = nullptr;
  QList<platform::DisplayObject *> m_containers;
  QPointer<platform::DisplayObject> m_close;
  QPointer<TideDataRequest> m_tides;
  QPointer<ReportsRequest> m_reports;
  QPointer<ArcGraph> m_graph;
  QDomDocument m_tideDocument;
  QDateTime m_tideLoadedAt;
  QPointer<platform::Tween> m_slide;
  QMetaObject::Connection m_frame;
  int m_touchId = NO_TOUCH;
  qreal m_startX = 0;
  qreal m_endX = 0;
  qreal m_slideTarget = 0;
  bool m_placed = false;
  bool m_hasRoom = false;
  qreal m_roomRight = LEFT + platform::Stage::WIDTH;
  qreal m_roomHeight = platform::Stage::HEIGHT;
};

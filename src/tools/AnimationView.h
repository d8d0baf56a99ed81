#pragma once

#include "Tool.h"

#include "platform/DisplayObject.h"

#include <QPointer>

class AnimationDataRequest;
class AnimationPlayer;
class Common;
class MapArea;

// The animation panel: day boxes, play, pause, step, exit, the position bar
// with its knob and the speed knob, wired to the player. Taps follow the run
// mode; a knob follows a touch or the mouse while it is held.
//
// Ownership: one panel per chart screen, a child of the chart screen
// root; it owns the player, whose frame loaders sit in the loading panel.
class AnimationView : public platform::DisplayObject, public Tool {
  Q_OBJECT
public:
  // The player animates the chart's shown layer with the frames the request
  // names.
  AnimationView(MapArea &map, Common &common, AnimationDataRequest &request, platform::DisplayObject *parent = nullptr);
  ~AnimationView() override;

  // The tools menu shows the panel and starts with the chosen days; closing
  // it leaves the animation and shows the layer's own picture again.
  void activate() override;
  void deactivate() override;
  bool isActive() const override { return visibleFlag(); }

  AnimationPlayer *player() const { return m_player; }

private:
  void chooseDays(int days);
  void refresh();
  // The two bars, by the name of their clip: mcSpeed and mcPosition.
  enum class Bar { Speed, Position };
  void wireKnob(Bar bar);
  void grabKnob(Bar bar, const platform::PointerEvent &event);
  void dragKnob(const QPointF &stagePos, bool released);
  void releaseKnob(const platform::PointerEvent &event);
  platform::DisplayObject *part(Bar bar, const char *name) const;

  AnimationPlayer *m_player = nullptr; // a child of the panel
  Bar m_held = Bar::Speed;
  int m_knobTouch = -2; // the touch id holding a knob, -1 the mouse, -2 none
  qreal m_grabOffset = 0;
  std::vector<QMetaObject::Connection> m_drag;
};

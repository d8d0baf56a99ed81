#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>

#include <functional>
#include <vector>

// The containers that follow the chart proper inside the chart container:
// each takes the chart proper's position on every pan, and its redraw hook,
// if it has one, runs after every change of scale with the container's
// scale (markers divide by it to keep their size on screen).
//
// Ownership: the followers belong to the chart container; this list only
// points at them and skips those that are gone, and the hooks of an owner
// that is gone.
class ChartFollowers {
public:
  using Redraw = std::function<void(qreal scale)>;

  // Registers follower, or adds a redraw hook to one already registered. A
  // hook with an owner runs only while the owner lives.
  void add(platform::DisplayObject *follower, Redraw redraw = {}, const QObject *owner = nullptr);
  void moveTo(const QPointF &chartPosition) const;
  void redraw(qreal scale) const;
  bool contains(const platform::DisplayObject *follower) const;

private:
  struct Hook {
    Redraw redraw;
    bool owned = false;
    QPointer<const QObject> owner;
  };
  struct Follower {
    QPointer<platform::DisplayObject> object;
    std::vector<Hook> redraws;
  };
  std::vector<Follower> m_followers;
};

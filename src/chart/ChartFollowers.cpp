#include "ChartFollowers.h"

#include <algorithm>

void ChartFollowers::add(platform::DisplayObject *follower, Redraw redraw, const QObject *owner) {
  if (!follower)
    return;
  auto it = std::find_if(m_followers.begin(), m_followers.end(),
                         [follower](const Follower &f) { return f.object == follower; });
  if (it == m_followers.end())
    it = m_followers.insert(m_followers.end(), Follower{follower, {}});
  if (redraw)
    it->redraws.push_back(Hook{std::move(redraw), owner != nullptr, owner});
}

void ChartFollowers::moveTo(const QPointF &chartPosition) const {
  for (const Follower &f : m_followers)
    if (f.object)
      f.object->setPos(chartPosition);
}

void ChartFollowers::redraw(qreal scale) const {
  // A hook may register another follower: walk a copy.
  const std::vector<Follower> followers = m_followers;
  for (const Follower &f : followers)
    if (f.object)
      for (const Hook &h : f.redraws)
        if (!h.owned || h.owner)
          h.redraw(scale);
}

bool ChartFollowers::contains(const platform::DisplayObject *follower) const {
  return std::any_of(m_followers.begin(), m_followers.end(),
                     [follower](const Follower &f) { return f.object == follower; });
}

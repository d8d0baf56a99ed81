#pragma once

#include <QtGlobal>

#include <algorithm>

// How far a list scrolls behind its window: from the offset it rests at down
// to the offset at which its bottom edge meets the window's bottom edge. Both
// are taken in the list's parent's coordinates, so a list that rests below the
// window's top, or whose first row starts below its own origin, still ends
// with its last row whole; a step that would pass either end stops on it.
struct ScrollRange {
  qreal top = 0; // the content's y at rest
  qreal end = 0; // its y scrolled to the end; top for a list that fits

  // rest: the content's y at rest; bottom: its bottom edge in its own
  // coordinates; windowBottom: the window's bottom edge in the parent's.
  static ScrollRange of(qreal rest, qreal bottom, qreal windowBottom) {
    return {rest, std::min(rest, windowBottom - bottom)};
  }
  qreal clamp(qreal y) const { return std::clamp(y, end, top); }
  // The scroll range: the content's height minus the window's, for a content
  // that rests at the window's top.
  qreal span() const { return top - end; }
};

#include "Common.h"

#include "Coordinates.h"

#include "platform/DisplayObject.h"

#include <cstdlib>

void Common::setLatitude(const QString &start, const QString &end) {
  const Coordinates::Bound s = Coordinates::parseBound(start), e = Coordinates::parseBound(end);
  stLatLable = s.letter, stLatDe = s.degrees, stLatMin = s.minutes, stLatSec = s.seconds;
  endLatLable = e.letter, endLatDe = e.degrees, endLatMin = e.minutes, endLatSec = e.seconds;
  hCount = std::abs(stLatDe - endLatDe);
  const Coordinates::Span span = Coordinates::span(s, e);
  hcountNew = span.minutes;
  stLatDeNew = span.firstDegree;
}

void Common::setLongitude(const QString &start, const QString &end) {
  const Coordinates::Bound s = Coordinates::parseBound(start), e = Coordinates::parseBound(end);
  stLongLable = s.letter, stLongDe = s.degrees, stLongMin = s.minutes, stLongSec = s.seconds;
  endLongLable = e.letter, endLongDe = e.degrees, endLongMin = e.minutes, endLongSec = e.seconds;
  vCount = std::abs(stLongDe - endLongDe);
  const Coordinates::Span span = Coordinates::span(s, e);
  vcountNew = span.minutes;
  stLongDeNew = span.firstDegree;
}

void Common::setGridPart(int a, int b, int c, int d) {
  hCount = std::abs(a - b);
  vCount = std::abs(c - d);
}

void Common::setAreaSize(platform::DisplayObject *picture) const {
  if (!picture)
    return;
  picture->setWidth(m_areaWidth);
  picture->setHeight(m_areaHeight);
}

void Common::setDisplayObjectCenter(platform::DisplayObject *, platform::DisplayObject *picture) {
  if (!picture)
    return;
  picture->setPos(-picture->width() / 2, -picture->height() / 2);
}

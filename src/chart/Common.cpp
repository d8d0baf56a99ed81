#include "Common.h"

#include "Coordinates.h"

#include "platform/DisplayObject.h"

#include <cstdlib>

namespace {
// One edge's fields into its class-wide values.
void store(const Coordinates::Bound &b, QString &letter, int &degrees, int &minutes, int &seconds) {
  letter = b.letter, degrees = b.degrees, minutes = b.minutes, seconds = b.seconds;
}
} // namespace

void Common::setLatitude(const QString &start, const QString &end) {
  const Coordinates::Bound s = Coordinates::parseBound(start), e = Coordinates::parseBound(end);
  store(s, stLatLable, stLatDe, stLatMin, stLatSec);
  store(e, endLatLable, endLatDe, endLatMin, endLatSec);
  hCount = std::abs(stLatDe - endLatDe);
  const Coordinates::Span span = Coordinates::span(s, e, Coordinates::Axis::Latitude);
  hcountNew = span.minutes, stLatDeNew = span.firstDegree;
  stLatMinutes = Coordinates::edgeMinutes(s, Coordinates::Axis::Latitude);
}

void Common::setLongitude(const QString &start, const QString &end) {
  const Coordinates::Bound s = Coordinates::parseBound(start), e = Coordinates::parseBound(end);
  store(s, stLongLable, stLongDe, stLongMin, stLongSec);
  store(e, endLongLable, endLongDe, endLongMin, endLongSec);
  vCount = std::abs(stLongDe - endLongDe);
  const Coordinates::Span span = Coordinates::span(s, e, Coordinates::Axis::Longitude);
  vcountNew = span.minutes, stLongDeNew = span.firstDegree;
  stLongMinutes = Coordinates::edgeMinutes(s, Coordinates::Axis::Longitude);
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

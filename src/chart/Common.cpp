#include "Common.h"

#include "platform/DisplayObject.h"

#include <QStringList>

#include <cstdlib>

Common::Bound Common::parseBound(const QString &text) {
  const QStringList f = text.split(u'.');
  Bound b;
  b.letter = f.value(0);
  b.degrees = f.value(1).toInt();
  b.minutes = f.value(2).toInt();
  b.seconds = f.value(3).toInt();
  return b;
}

void Common::setLatitude(const QString &start, const QString &end) {
  Bound s = parseBound(start), e = parseBound(end);
  stLatLable = s.letter, stLatDe = s.degrees, stLatMin = s.minutes, stLatSec = s.seconds;
  endLatLable = e.letter, endLatDe = e.degrees, endLatMin = e.minutes, endLatSec = e.seconds;
  hCount = std::abs(stLatDe - endLatDe);
  hcountNew = stLatMin > 0 ? 60 * (hCount - 1) + (60 - stLatMin + endLatMin) : 60 * hCount + endLatMin;
  stLatDeNew = stLatMin > 0 ? stLatDe + 1 : stLatDe;
}

void Common::setLongitude(const QString &start, const QString &end) {
  Bound s = parseBound(start), e = parseBound(end);
  stLongLable = s.letter, stLongDe = s.degrees, stLongMin = s.minutes, stLongSec = s.seconds;
  endLongLable = e.letter, endLongDe = e.degrees, endLongMin = e.minutes, endLongSec = e.seconds;
  vCount = std::abs(stLongDe - endLongDe);
  vcountNew = stLongMin > 0 ? 60 * (vCount - 1) + (60 - stLongMin + endLongMin) : 60 * vCount + endLongMin;
  stLongDeNew = stLongMin > 0 ? stLongDe + 1 : stLongDe;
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

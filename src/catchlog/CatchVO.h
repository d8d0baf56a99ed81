#pragma once

#include "catchlog/Catch.h"

#include "platform/DisplayObject.h"

// One logged catch on the chart: its icon, centred on the marker's origin,
// with the count over it when more than one fish was caught, drawn from one
// picture. The catch itself stays in the log; the marker keeps its id and
// the position it is placed at.
class CatchVO : public platform::DisplayObject {
  Q_OBJECT
public:
  static constexpr qreal ICON_WIDTH = 26;

  explicit CatchVO(const catchlog::Catch &c, platform::DisplayObject *parent = nullptr);

  QString Id;
  QString Species;
  double Latitude = 0;
  double Longitude = 0;

  platform::DisplayObject *icon() const { return m_icon; }
  QString dumpText() const override { return Species; }
  bool hasText() const override { return true; }

private:
  platform::DisplayObject *m_icon = nullptr;
};

#pragma once

#include "catchlog/Catch.h"
#include "catchlog/ChartConditions.h"

#include <QDomElement>

#include <functional>

class Coordinates;

// Every condition of a catch at its spot and time, each from the part that
// shows it: the readout and the breaks layer on the chart, the map-data
// document's sunmoon section, the region's tide document. The sources are
// handed in by whoever makes the log's form; each is asked at fill time, so
// a document that came since is read.
class SpotConditions {
public:
  struct Sources {
    Temperature *readout = nullptr;
    BreaksLayer *breaks = nullptr;
    std::function<Coordinates()> chart;
    std::function<QDomElement()> sunMoon;
    // The tide document's root; a null element when there is none.
    std::function<QDomElement()> tides;
    // The tide document's first day on the region's clock.
    std::function<QDate()> today;
  };
  explicit SpotConditions(Sources sources);

  // local: the catch's time on the region's clock.
  void fill(catchlog::Catch &c, const QDateTime &local) const;

private:
  Sources m_sources;
  ChartConditions m_chart;
};

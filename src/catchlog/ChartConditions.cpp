#include "catchlog/ChartConditions.h"

#include "breaks/BreaksLayer.h"
#include "chart/Coordinates.h"
#include "layers/Temperature.h"

#include <QtMath>

#include <cmath>

using catchlog::ConditionId;

ChartConditions::ChartConditions(Temperature *readout, BreaksLayer *breaks) : m_readout(readout), m_breaks(breaks) {}

void ChartConditions::fill(catchlog::Catch &c, const Coordinates &chart) const {
  // Back from degrees the point carries the last bits' error, which at a
  // pixel's edge of the sampled picture would read its neighbour: rounded
  // to a millionth of a chart pixel, it is the point the readout reads.
  const auto exact = [](qreal v) { return std::round(v * 1e6) / 1e6; };
  const QPointF at(exact(chart.xAt(c.longitude)), exact(chart.yAt(c.latitude)));
  c.condition(ConditionId::Sst) = {QString(), QStringLiteral("SST not shown")};
  c.condition(ConditionId::Chlorophyll) = {QString(), QStringLiteral("CHL not shown")};
  if (m_readout && m_readout->hasSample()) {
    using Scale = Temperature::Reading::Scale;
    const Temperature::Reading r = m_readout->readingAt(at.x(), at.y());
    if (r.scale != Scale::None) {
      const bool chl = r.scale == Scale::Chl;
      const QString family = chl                     ? QStringLiteral("CHL")
                             : r.scale == Scale::Sst ? QStringLiteral("SST")
                                                     : QStringLiteral("CFSST");
      const QString date = m_readout->imageDate(m_readout->sampledLayer());
      catchlog::Condition &cond = c.condition(chl ? ConditionId::Chlorophyll : ConditionId::Sst);
      // As many places as the readout shows.
      cond = r.value ? catchlog::Condition{QString::number(*r.value, 'f', chl ? 4 : 2), family + u' ' + date}
                     : catchlog::Condition{QString(), family + u' ' + date + u": " + r.reason};
    }
  }

  const QString off = QStringLiteral("breaks not shown");
  for (ConditionId id : {ConditionId::BreakDistance, ConditionId::BreakBearing, ConditionId::BreakStrength})
    c.condition(id) = {QString(), off};
  const std::optional<BreaksLayer::Nearest> nearest = m_breaks ? m_breaks->nearest(at) : std::nullopt;
  if (!nearest)
    return;
  const std::vector<BreaksLayer::Dated> dates = m_breaks->dates();
  const QString source = u"breaks of SST " + (dates.empty() ? QString() : dates.front().id);
  // The chart is linear in latitude and longitude: a plane at this scale.
  const double lat = chart.latitude(nearest->point.y()), lon = chart.longitude(nearest->point.x());
  const double north = (lat - c.latitude) * 60;
  const double east = (lon - c.longitude) * 60 * std::cos(qDegreesToRadians((lat + c.latitude) / 2));
  const double bearing = std::fmod(qRadiansToDegrees(std::atan2(east, north)) + 360, 360);
  c.condition(ConditionId::BreakDistance) = {QString::number(std::hypot(north, east), 'f', 2), source};
  c.condition(ConditionId::BreakBearing) = {QString::number(std::lround(bearing) % 360), source};
  c.condition(ConditionId::BreakStrength) = {QString::number(std::abs(nearest->front.deltaF), 'f', 1), source};
}

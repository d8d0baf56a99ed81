/*
 * Fills the conditions of a catch by passing it in turn to the chart, sky and tide parts, calling
 * each source function that is set just before its part runs.
 */
#include "catchlog/SpotConditions.h"

#include "catchlog/SkyConditions.h"
#include "catchlog/TideConditions.h"
#include "chart/Coordinates.h"

// m_chart reads m_sources, not the moved-from parameter, so m_sources must stay declared before
// m_chart in the class.
SpotConditions::SpotConditions(Sources sources) :
    m_sources(std::move(sources)), m_chart(m_sources.readout, m_sources.breaks) {}

void SpotConditions::fill(catchlog::Catch &c, const QDateTime &local) const {
  if (m_sources.chart) {
    m_chart.fill(c, m_sources.chart());
  } else {
    for (catchlog::ConditionId id :
         {catchlog::ConditionId::Sst, catchlog::ConditionId::Chlorophyll, catchlog::ConditionId::BreakDistance,
          catchlog::ConditionId::BreakBearing, catchlog::ConditionId::BreakStrength})
      c.condition(id) = {QString(), QStringLiteral("no chart")};
  }
  skyconditions::fill(c, m_sources.sunMoon ? m_sources.sunMoon() : QDomElement(), local);
  // Without a today function the catch's own day counts as the document's first.
  tideconditions::fill(c, m_sources.tides ? m_sources.tides() : QDomElement(),
                       m_sources.today ? m_sources.today() : local.date(), local);
}

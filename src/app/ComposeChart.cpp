#include "Composition.h"

#include "chart/ChartScreen.h"
#include "chart/Common.h"
#include "chart/ManageLayer.h"

void composeChart(StartupParts &parts) {
  parts.createCommon = [](QObject *session) { Common::inst = new Common(session); };
  parts.createSharedInstances.push_back([](QObject *session) { ManageLayer::inst = new ManageLayer(session); });
  parts.createChartScreen = ChartScreen::build;
  parts.clearChartScreen = ChartScreen::clear;
}

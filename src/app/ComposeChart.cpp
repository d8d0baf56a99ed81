#include "Composition.h"

#include "chart/ChartScreen.h"
#include "chart/Common.h"
#include "chart/ManageLayer.h"
#include "layers/Temperature.h"

void composeChart(StartupParts &parts) {
  parts.createCommon = [](QObject *session) { Common::inst = new Common(session); };
  parts.createSharedInstances.push_back([](QObject *session) { ManageLayer::inst = new ManageLayer(session); });
  parts.createSharedInstances.push_back([](QObject *session) { Temperature::inst = new Temperature(session); });
  parts.createChartScreen = ChartScreen::build;
  parts.clearChartScreen = ChartScreen::clear;
}

#include "Composition.h"

#include "ChartScreen.h"

#include "breaks/BreaksLayer.h"
#include "chart/Common.h"
#include "chart/ManageLayer.h"
#include "chart/MapArea.h"
#include "layers/Temperature.h"

void composeChart(StartupParts &parts) {
  parts.createCommon = [](QObject *session) { Common::inst = new Common(session); };
  parts.createSharedInstances.push_back([](QObject *session) { ManageLayer::inst = new ManageLayer(session); });
  parts.createSharedInstances.push_back([](QObject *session) { Temperature::inst = new Temperature(session); });
  // The breaks layer reads the chart; the chart knows nothing of it.
  parts.createChartScreen = [](platform::DisplayObject *root) {
    ChartScreen::build(root);
    BreaksLayer::wire(MapArea::inst);
  };
  parts.clearChartScreen = ChartScreen::clear;
}

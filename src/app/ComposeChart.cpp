#include "Composition.h"

#include "ChartScreen.h"

#include "catchlog/CatchLog.h"
#include "chart/Common.h"
#include "chart/ManageLayer.h"
#include "layers/Temperature.h"
#include "services/ManageFile.h"
#include "tools/Print.h"

#include "platform/Stage.h"

#include <QDir>
#include <QPointer>
#include <QStandardPaths>

void composeChart(StartupParts &parts, const SessionObjects &objects) {
  parts.createCommon = [objects](QObject *session) { objects->common = new Common(session); };
  parts.createSharedInstances.push_back(
      [objects](QObject *session) { objects->layerManager = new ManageLayer(session); });
  parts.createSharedInstances.push_back([objects](QObject *session) { objects->legend = new Temperature(session); });
  // The store is the session's (made before); the folder is the region's, opened by each chart screen.
  parts.createSharedInstances.push_back(
      [objects](QObject *session) { objects->catchLog = new CatchLog(ManageFile::inst, QString(), session); });
  // Exports go where the user finds their files, not inside the store.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty())
    objects->catchExportFolder = QDir(documents).filePath(QStringLiteral("Catch log"));
  // The screen's print job, for the headless runner's print command.
  auto printJob = std::make_shared<QPointer<Print>>();
  parts.createChartScreen = [objects, printJob](platform::DisplayObject *root) {
    // The one screen of the app, made before the start-up chain.
    objects->stage = platform::Stage::instance();
    *printJob = ChartScreen::build(root, *objects).print;
  };
  parts.clearChartScreen = [printJob] {
    *printJob = nullptr;
    ChartScreen::clear();
  };
  parts.printJob = [printJob]() -> Print * { return *printJob; };
}

#include "Main.h"
#include "Composition.h"
#include "EmbeddedService.h"
#include "Options.h"
#include "ScenarioRunner.h"

#include "shell/FlashVariable.h"

#include "platform/AppSettings.h"
#include "platform/Clock.h"
#include "platform/Fonts.h"
#include "platform/Stage.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTextStream>

int main(int argc, char *argv[]) {
  QStringList args;
  for (int i = 1; i < argc; ++i)
    args << QString::fromLocal8Bit(argv[i]);
  bool headless = args.contains(QStringLiteral("--headless"));
  if (headless)
    qputenv("QT_QPA_PLATFORM", "offscreen");

  QApplication::setApplicationName(QStringLiteral("fishchart"));
  QApplication::setOrganizationName(QStringLiteral("fishchart"));

  // Settings first: a wrong one is reported even where no display can open.
  Options options;
  QString error;
  QString defaultSettings = QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                                .filePath(QStringLiteral("settings.ini"));
  if ((QFileInfo::exists(defaultSettings) && !readSettingsFile(defaultSettings, &options, &error)) ||
      !parseOptions(args, &options, &error)) {
    QTextStream(stderr) << "fishchart: " << error << '\n';
    return 2;
  }
  if (options.help) {
    QTextStream(stdout) << optionsUsage();
    return 0;
  }

  QApplication::setAttribute(Qt::AA_SynthesizeMouseForUnhandledTouchEvents, false);
  QApplication::setAttribute(Qt::AA_SynthesizeTouchForUnhandledMouseEvents, false);
  QApplication app(argc, argv);

  platform::installFontSubstitutes();
  if (!options.storeRoot.isEmpty())
    platform::AppSettings::setStoreRoot(options.storeRoot);
  EmbeddedService embedded;
  if (options.siteUrl.isEmpty()) {
    if (!embedded.start(QDir(platform::AppSettings::storeRoot()).filePath(QStringLiteral("demo-service")), &error)) {
      QTextStream(stderr) << "fishchart: " << error << '\n';
      return 1;
    }
    options.siteUrl = embedded.siteUrl();
  }
  platform::AppSettings::setSiteUrl(options.siteUrl);
  FlashVariable::setLaunchParameters(options.params);
  if (headless)
    platform::Clock::instance().setVirtual(true);

  platform::Stage stage;
  auto *main = new Main(makeStartupParts());
  stage.root()->addChild(main);
  stage.view()->setWindowTitle(QStringLiteral("Fishing Chart"));
  stage.view()->show();

  if (!options.scenario.isEmpty()) {
    ScenarioRunner runner(&stage);
    return runner.run(options.scenario);
  }
  if (headless) {
    QTextStream(stderr) << "fishchart: --headless needs --scenario\n";
    return 2;
  }
  return app.exec();
}

#include "Main.h"
#include "Composition.h"
#include "EmbeddedService.h"
#include "Options.h"
#include "ScenarioRunner.h"

#include "shell/FlashVariable.h"
#include "shell/PreloaderLoading.h"

#include "platform/AppSettings.h"
#include "platform/Clock.h"
#include "platform/Fonts.h"
#include "platform/HeapPolicy.h"
#include "platform/Stage.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTextStream>

int main(int argc, char *argv[]) {
  platform::HeapPolicy::returnLargeBlocks();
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
  if (options.version) {
    QTextStream(stdout) << "fishchart " FISHCHART_VERSION "\n";
    return 0;
  }

  // The platform takes the screen's scale when the application starts.
  if (options.pixelRatio > 0)
    qputenv("QT_SCALE_FACTOR", QByteArray::number(options.pixelRatio));
  QApplication::setAttribute(Qt::AA_SynthesizeMouseForUnhandledTouchEvents, false);
  QApplication::setAttribute(Qt::AA_SynthesizeTouchForUnhandledMouseEvents, false);
  QApplication app(argc, argv);

  platform::installFontSubstitutes();
  if (!options.storeRoot.isEmpty())
    platform::AppSettings::setStoreRoot(options.storeRoot);
  const QFileInfo storeFolder(platform::AppSettings::storeRoot());
  if (storeFolder.isDir() && !storeFolder.isWritable())
    QTextStream(stderr) << "fishchart: the store folder " << storeFolder.filePath()
                        << " cannot be written: what it holds is shown, nothing new is kept\n";
  platform::AppSettings::setPositionSource(options.positionSource);
  if (options.storeBudgetBytes > 0)
    platform::AppSettings::setStoreBudgetBytes(options.storeBudgetBytes);
  FlashVariable::setLaunchParameters(options.params);
  if (headless)
    platform::Clock::instance().setVirtual(true);
  if (options.touch)
    platform::setInputMode(platform::InputMode::Touch);

  platform::Stage stage;
  stage.view()->setWindowTitle(QStringLiteral("Fishing Chart"));
  stage.view()->show();
  std::function<Print *()> printJob;
  auto startChain = [&stage, &printJob](const QString &siteUrl) {
    platform::AppSettings::setSiteUrl(siteUrl);
    StartupParts parts = makeStartupParts();
    printJob = parts.printJob;
    stage.root()->addChild(new Main(std::move(parts)));
  };

  EmbeddedService embedded;
  const QString demoRoot = QDir(platform::AppSettings::storeRoot()).filePath(QStringLiteral("demo-service"));
  if (!options.siteUrl.isEmpty()) {
    startChain(options.siteUrl);
  } else if (headless) {
    // Scenarios start from a running service, so their timings stay the same.
    // One that cannot start (its data cannot be written in a read-only store)
    // leaves the chain to go on offline with what is stored.
    if (!embedded.start(demoRoot, &error))
      QTextStream(stderr) << "fishchart: " << error << '\n';
    startChain(embedded.siteUrl());
  } else {
    // The first start of a day draws the demo charts; say so while it runs.
    auto *preparing = new preloader::Loading;
    stage.root()->addChild(preparing);
    preparing->setLoadingText(QStringLiteral("Preparing the demo charts.."));
    preparing->show();
    QPointer<preloader::Loading> guard(preparing);
    embedded.startInBackground(demoRoot, [&, guard](bool ok, const QString &reason) {
      // Without the service the chain still runs: its probe finds no
      // connection and the offline button shows what is stored.
      if (!ok)
        QTextStream(stderr) << "fishchart: " << reason << '\n';
      if (guard)
        guard->removeFromParentAndDelete();
      startChain(embedded.siteUrl());
    });
  }

  if (!options.scenario.isEmpty()) {
    ScenarioRunner runner(&stage, [&printJob]() -> Print * { return printJob ? printJob() : nullptr; });
    return runner.run(options.scenario);
  }
  if (headless) {
    QTextStream(stderr) << "fishchart: --headless needs --scenario\n";
    return 2;
  }
  return app.exec();
}

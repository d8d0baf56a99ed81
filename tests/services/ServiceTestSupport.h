#pragma once

#include "TestHttpServer.h"
#include "TestSupport.h"

#include "services/ManageFile.h"

#include "shell/DebugWindow.h"
#include "shell/Events.h"
#include "shell/FlashVariable.h"
#include "shell/Global.h"
#include "shell/PreloaderLoading.h"

#include "platform/AppSettings.h"

#include "EventLog.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <functional>

namespace testing {

// A screen, a test server whose /chart/ is the service, and a fresh store in
// a temporary folder (inside an outer one, so writes beside the store show).
struct ServiceFixture : StageFixture {
  testhttp::Server server;
  QTemporaryDir outer;
  QString store;
  QObject session;

  ServiceFixture() {
    store = outer.path() + u"/store";
    QDir().mkpath(store);
    platform::AppSettings::setStoreRoot(store);
    platform::AppSettings::setSiteUrl(server.urlText(QStringLiteral("/chart/")));
    Global::OfflineMode = false;
    Global::OSMode = Global::ANOROID_OS;
    auto *console = new DebugWindow;
    root()->addChild(console);
    DebugWindow::inst = console;
    FlashVariable::inst = new FlashVariable(&session);
    ManageFile::inst = new ManageFile(&session);
  }
  ~ServiceFixture() {
    if (DebugWindow::inst)
      DebugWindow::inst->removeFromParentAndDelete();
    if (preloader::Loading::inst)
      preloader::Loading::inst->removeFromParentAndDelete();
  }

  QString console() const { return DebugWindow::inst ? DebugWindow::inst->text() : QString(); }

  preloader::Loading *addLoadingOverlay() {
    auto *loading = new preloader::Loading;
    preloader::Loading::inst = loading;
    root()->addChild(loading);
    return loading;
  }

  // Moves virtual time in frames until done() or maxMs have passed.
  bool waitUntil(const std::function<bool()> &done, int maxMs = 2000) {
    for (int t = 0; t <= maxMs; t += 16) {
      if (done())
        return true;
      driver.wait(16);
    }
    return done();
  }

  // Every file under the outer folder that lies outside the store.
  QStringList filesOutsideStore() const {
    QStringList out;
    QDirIterator it(outer.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QString path = it.next();
      if (path != store && !path.startsWith(store + u'/'))
        out << path;
    }
    return out;
  }
};

} // namespace testing

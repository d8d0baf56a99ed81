#pragma once

#include "TestHttpServer.h"
#include "TestSupport.h"

#include "login/CredentialStore.h"
#include "services/ManageFile.h"

#include "shell/DebugWindow.h"
#include "shell/Events.h"
#include "shell/FlashVariable.h"
#include "shell/Global.h"
#include "shell/PreloaderLoading.h"

#include "platform/AppSettings.h"
#include "platform/TextField.h"

#include "EventLog.h"
#include <QDir>
#include <QDirIterator>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

namespace logintest {

using EventLog = testing::EventLog;
// Stands in for the application root: records what the components ask of it
// and does what Main does with the loading overlay.
struct RecordingMain : MainInterface {
  platform::DisplayObject *root = nullptr;
  QStringList calls;
  platform::DisplayObject *appRoot() override { return root; }
  void draw() override { calls << QStringLiteral("draw"); }
  void loadUI() override { calls << QStringLiteral("loadUI"); }
  void readRegionXML() override { calls << QStringLiteral("readRegionXML"); }
  void removeLoading() override {
    calls << QStringLiteral("removeLoading");
    if (preloader::Loading::inst)
      preloader::Loading::inst->removeFromParentAndDelete();
  }
  void SetOverlay() override {}
  void loadCss() override {}
  void readConfiguration() override {}
};

// A screen with an application root, a test server whose /chart/ is the
// service, a fresh store in a temporary folder and a debug console.
struct Fixture : testing::StageFixture {
  testhttp::Server server;
  QTemporaryDir dir;
  QObject session;
  platform::DisplayObject *app = nullptr;
  RecordingMain main;

  Fixture() {
    platform::AppSettings::setStoreRoot(dir.path());
    platform::AppSettings::setSiteUrl(server.urlText(QStringLiteral("/chart/")));
    Global::OfflineMode = false;
    Global::OSMode = Global::ANOROID_OS;
    Global::stage = root();
    app = new platform::DisplayObject;
    app->setName(QStringLiteral("Main"));
    root()->addChild(app);
    main.root = app;
    Global::main = &main;
    auto *console = new DebugWindow;
    root()->addChild(console);
    console->hide();
    DebugWindow::inst = console;
    FlashVariable::inst = new FlashVariable(&session);
    ManageFile::inst = new ManageFile(&session);
  }
  ~Fixture() {
    Global::main = nullptr;
    if (preloader::Loading::inst)
      preloader::Loading::inst->removeFromParentAndDelete();
  }

  QString console() const { return DebugWindow::inst ? DebugWindow::inst->text() : QString(); }

  preloader::Loading *addLoadingOverlay() {
    auto *loading = new preloader::Loading;
    preloader::Loading::inst = loading;
    app->addChild(loading);
    return loading;
  }

  QString storePath(const QString &name) const { return ManageFile::inst->fullPath(name); }
  QByteArray storeFile(const QString &name) const {
    QFile f(storePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void putStoreFile(const QString &name, const QByteArray &bytes) {
    QString path = storePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  // Every file the app wrote into the store, concatenated.
  QByteArray everythingStored() const {
    QByteArray all;
    QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile f(it.next());
      if (f.open(QIODevice::ReadOnly))
        all += f.readAll();
    }
    return all;
  }

  // Moves virtual time in frames until done() or maxMs have passed.
  bool waitUntil(const std::function<bool()> &done, int maxMs = 3000) {
    for (int t = 0; t <= maxMs; t += 16) {
      if (done())
        return true;
      driver.wait(16);
    }
    return done();
  }

  void tap(platform::DisplayObject *o) {
    QVERIFY(o);
    QVERIFY(o->isVisible());
    driver.tap(o->getBounds().center());
  }
};

// Waits (bounded, in real time) for an answer from outside the app: the
// secret store runs in its own process.
class Answer : public QObject {
  Q_OBJECT
public:
  bool arrived = false;
  void give() {
    arrived = true;
    emit given();
  }
  bool wait(int ms = 5000) {
    if (arrived)
      return true;
    QSignalSpy spy(this, &Answer::given);
    return spy.wait(ms) || arrived;
  }
signals:
  void given();
};

inline std::optional<QString> storedPassword(const QString &user) {
  Answer answer;
  std::optional<QString> result;
  CredentialStore::read(user, &answer, [&](std::optional<QString> password) {
    result = password;
    answer.give();
  });
  if (!answer.wait())
    qWarning("no answer from the secret store");
  return result;
}

inline bool storePassword(const QString &user, const QString &password) {
  Answer answer;
  bool ok = false;
  CredentialStore::write(user, password, &answer, [&](bool done) {
    ok = done;
    answer.give();
  });
  return answer.wait() && ok;
}

inline platform::TextField *field(platform::DisplayObject *in, const QString &name) {
  return qobject_cast<platform::TextField *>(in->findByName(name));
}

} // namespace logintest

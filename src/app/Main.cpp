#include "Main.h"

#include "LoadUI.h"

#include "shell/DebugWindow.h"
#include "shell/DefaultFormat.h"
#include "shell/Events.h"
#include "shell/FlashVariable.h"
#include "shell/PreloaderLoading.h"

#include "platform/Assets.h"
#include "platform/Clock.h"
#include "platform/Stage.h"
#include "platform/Tween.h"

#include <QDomDocument>

using platform::DisplayObject;

namespace {
constexpr int SLIDE_MS = 500;

// A step with no component behind it (an empty factory): it sends its event
// at once.
void completeAtOnce(QObject *context, std::function<void()> next) {
  platform::Clock::delay(0, context, std::move(next));
}
} // namespace

Main::Main(StartupParts parts, DisplayObject *parent) : DisplayObject(parent), m_parts(std::move(parts)) {
  setName(QStringLiteral("Main"));
  connect(this, &DisplayObject::addedToStage, this, &Main::onAddedToStage);
  if (scene())
    platform::Clock::delay(0, this, [this] { onAddedToStage(); });
}

Main::~Main() {
  if (Global::main == this)
    Global::main = nullptr;
  if (LoadUI::inst()->parts() == &m_parts)
    LoadUI::inst()->setParts(nullptr);
}

void Main::onAddedToStage() {
  if (m_started)
    return;
  m_started = true;
  Global::stage = platform::Stage::instance() ? platform::Stage::instance()->root() : parentObject();
  Global::main = this;
  draw();
}

void Main::draw() {
  // The chart screen holds objects of the session: it goes first.
  if (LoadUI::inst()->parts() == &m_parts)
    LoadUI::inst()->remove();
  delete m_session;
  m_session = new QObject(this);

  FlashVariable::inst = new FlashVariable(m_session);

  if (m_debugWindow)
    m_debugWindow->removeFromParentAndDelete();
  auto *console = new DebugWindow;
  DebugWindow::inst = console;
  m_debugWindow = console;
  if (Global::stage)
    Global::stage->addChild(console);
  console->hide();

  if (m_parts.createCommon)
    m_parts.createCommon(m_session);

  if (preloader::Loading::inst)
    preloader::Loading::inst->removeFromParentAndDelete();
  auto *loading = new preloader::Loading;
  preloader::Loading::inst = loading;
  addChild(loading);
  loading->setLoadingText(QStringLiteral("Detecting the internet connection.."));

  DefaultFormat::inst = new DefaultFormat(m_session);
  for (const auto &create : m_parts.createSharedInstances)
    create(m_session);

  // The newest overlay is the one kept on top.
  QObject::disconnect(m_overlayTick);
  if (m_overlay)
    m_overlay->removeFromParentAndDelete();
  m_overlay = platform::Assets::create(QStringLiteral("Overlay"), this);
  fitOverlay();
  if (platform::Stage *stage = platform::Stage::instance())
    connect(stage, &platform::Stage::designResized, m_overlay, [this] { fitOverlay(); });
  m_overlay->setMouseEnabled(false);
  m_overlay->setMouseChildren(false);
  m_overlayTick = platform::Clock::instance().onFrame(m_overlay, [this] { SetOverlay(); });

  if (m_parts.makeProbe) {
    m_probe = m_parts.makeProbe();
    Events::listen(m_probe, UIEvent::INTRNET_CONNECTION_STATUS, this,
                   [this](const UIEvent &e) { onInternetStatus_EH(e); });
    addChild(m_probe);
  } else {
    completeAtOnce(m_session,
                   [this] { onInternetStatus_EH(UIEvent(UIEvent::INTRNET_CONNECTION_STATUS, nullptr, false)); });
  }
}

// The screen's rounded corners lie on the corners of the whole surface, of
// whatever shape the window gives it.
void Main::fitOverlay() {
  if (!m_overlay)
    return;
  const platform::Stage *stage = platform::Stage::instance();
  const QSizeF design = stage ? stage->designSize() : QSizeF(platform::Stage::WIDTH, platform::Stage::HEIGHT);
  m_overlay->setPos(design.width() / 2.0, design.height() / 2.0);
  m_overlay->setScaleX(design.width() / platform::Stage::WIDTH);
  m_overlay->setScaleY(design.height() / platform::Stage::HEIGHT);
}

void Main::onInternetStatus_EH(const UIEvent &event) {
  if (m_probe) {
    m_probe->removeFromParentAndDelete();
    m_probe = nullptr;
  }
  Global::OfflineMode = !event.data().toBool();
  showLoginScreen();
}

void Main::showLoginScreen() {
  if (preloader::Loading::inst)
    preloader::Loading::inst->hide();
  if (!m_parts.makeLoginScreen) {
    completeAtOnce(m_session, [this] { onOfflineLogin_EH(UIEvent(UIEvent::OFFLINE_LOGIN_ACTIVE)); });
    return;
  }
  m_loginScreen = m_parts.makeLoginScreen();
  Events::listen(m_loginScreen, UIEvent::LOGIN_AUTH_STATUS, this,
                 [this](const UIEvent &e) { onLoginAuthStatus_EH(e); });
  Events::listen(m_loginScreen, UIEvent::OFFLINE_LOGIN_ACTIVE, this,
                 [this](const UIEvent &e) { onOfflineLogin_EH(e); });
  m_loginScreen->setPos(platform::Stage::WIDTH / 2.0, platform::Stage::HEIGHT / 2.0);
  addChild(m_loginScreen);
}

void Main::onLoginAuthStatus_EH(const UIEvent &event) {
  QDomDocument reply = event.data().value<QDomDocument>();
  QString status = reply.documentElement().firstChildElement(QStringLiteral("status")).text();
  if (status != u"success")
    return; // the login screen shows the server's message itself
  DebugWindow::write(QStringLiteral("Login Auth Successfully Done."));
  afterLogin();
}

void Main::onOfflineLogin_EH(const UIEvent &) {
  Global::OfflineMode = true;
  afterLogin();
}

void Main::afterLogin() {
  if (m_loginScreen) {
    m_loginScreen->removeFromParentAndDelete();
    m_loginScreen = nullptr;
  }
  if (preloader::Loading::inst)
    preloader::Loading::inst->show();
  loadCss();
  readConfiguration();
}

void Main::loadCss() {
  if (m_parts.loadCss)
    m_parts.loadCss();
}

void Main::readConfiguration() {
  if (preloader::Loading::inst)
    preloader::Loading::inst->setLoadingText(QStringLiteral("Please wait, loading configuration.."));
  DebugWindow::write(QStringLiteral("\nConfig XML Loading ..."));
  if (!m_parts.makeConfigLoader) {
    completeAtOnce(m_session, [this] { onConfigLoaded_EH(UIEvent(UIEvent::CONFIG_XML_LOADED)); });
    return;
  }
  m_configLoader = m_parts.makeConfigLoader();
  Events::listen(m_configLoader, UIEvent::CONFIG_XML_LOADED, this, [this](const UIEvent &e) { onConfigLoaded_EH(e); });
  addChild(m_configLoader);
}

void Main::onConfigLoaded_EH(const UIEvent &) {
  if (m_configLoader) {
    // The loader keeps the document for others; it only leaves the tree.
    m_configLoader->removeFromParent();
    m_configLoader->setParent(m_session);
  }
  DebugWindow::write(QStringLiteral("\nConfig XML Loaded Successfully ..."));
  if (m_parts.loadLibrary)
    m_parts.loadLibrary();
  showRegionChooser();
}

void Main::showRegionChooser() {
  if (preloader::Loading::inst)
    preloader::Loading::inst->setLoadingText(QStringLiteral("Please wait, loading region data.."));
  if (m_parts.makeRegionChooser) {
    m_regionChooser = m_parts.makeRegionChooser();
    Events::listen(m_regionChooser, UIEvent::LOGOUT_FROM_REGION, this,
                   [this](const UIEvent &e) { onLogoutFromRegion_EH(e); });
    addChild(m_regionChooser);
  }
  DebugWindow::write(QStringLiteral("\nRead Library Intialized ..."));
}

void Main::onLogoutFromRegion_EH(const UIEvent &) {
  if (m_regionChooser) {
    m_regionChooser->removeFromParentAndDelete();
    m_regionChooser = nullptr;
  }
  draw();
}

void Main::loadUI() {
  auto *loading = new preloader::Loading;
  preloader::Loading::inst = loading;
  addChild(loading);
  loading->setLoadingText(QStringLiteral("Please wait, loading data.."));
  qreal w = loading->width();
  platform::Tween::animate(loading, platform::Tween::X, w * 1.5, w * 0.5, SLIDE_MS);
}

void Main::readRegionXML() {
  LoadUI *builder = LoadUI::inst();
  builder->setParts(&m_parts);
  if (builder->isBuilt())
    builder->reInit();
  else
    builder->init();
  if (m_parts.sendMapRequest)
    m_parts.sendMapRequest();
  if (preloader::Loading::inst)
    if (auto *p = preloader::Loading::inst->parentObject())
      p->raiseToTop(preloader::Loading::inst);
}

void Main::removeLoading() {
  if (!preloader::Loading::inst)
    return;
  preloader::Loading::inst->hide();
  preloader::Loading::inst->removeFromParentAndDelete();
  preloader::Loading::inst = nullptr;
}

void Main::SetOverlay() {
  if (m_overlay && m_overlay->parentObject() == this)
    raiseToTop(m_overlay);
}

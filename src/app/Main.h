#pragma once

#include "StartupParts.h"

#include "shell/Global.h"

#include "platform/DisplayObject.h"

#include <QPointer>

class UIEvent;
namespace preloader {
class Loading;
}

// The application root: runs the start-up chain from the first display to
// the moment a region's chart is being loaded.
//
// Ownership: Main owns its session object, the parent of every non-visual
// shared instance of one draw(); the next draw() deletes it and makes a new
// one, so each run of the chain starts with fresh instances. Display
// components belong to their place in the tree.
class Main : public platform::DisplayObject, public MainInterface {
  Q_OBJECT
public:
  explicit Main(StartupParts parts, platform::DisplayObject *parent = nullptr);
  ~Main() override;

  platform::DisplayObject *appRoot() override { return this; }
  void draw() override;
  void loadUI() override;
  void readRegionXML() override;
  void removeLoading() override;
  void SetOverlay() override;
  void fitOverlay();
  void loadCss() override;
  void readConfiguration() override;

  platform::DisplayObject *overlay() const { return m_overlay; }
  QObject *session() const { return m_session; }
  const StartupParts &parts() const { return m_parts; }

private:
  void onAddedToStage();
  void onInternetStatus_EH(const UIEvent &event);
  void showLoginScreen();
  void onLoginAuthStatus_EH(const UIEvent &event);
  void onOfflineLogin_EH(const UIEvent &event);
  void afterLogin();
  void onConfigLoaded_EH(const UIEvent &event);
  void showRegionChooser();
  void onLogoutFromRegion_EH(const UIEvent &event);

  StartupParts m_parts;
  bool m_started = false;
  QObject *m_session = nullptr;
  QPointer<platform::DisplayObject> m_probe;
  QPointer<platform::DisplayObject> m_loginScreen;
  QPointer<platform::DisplayObject> m_configLoader;
  QPointer<platform::DisplayObject> m_regionChooser;
  QPointer<platform::DisplayObject> m_overlay;
  QPointer<platform::DisplayObject> m_debugWindow;
  QMetaObject::Connection m_overlayTick;
};

#include "ReadConfig.h"

#include "ManageFile.h"
#include "Paths.h"
#include "ReadXml.h"

#include "shell/Events.h"
#include "shell/Global.h"
#include "shell/PreloaderLoading.h"

#include "platform/Clock.h"

ReadConfig::ReadConfig(platform::DisplayObject *parent) : DisplayObject(parent) {
  setName(QStringLiteral("ReadConfig"));
  setMouseEnabled(false);
  setMouseChildren(false);
  connect(this, &DisplayObject::addedToStage, this, &ReadConfig::onAddedToStage_EH);
}

ReadConfig::~ReadConfig() = default;

void ReadConfig::onAddedToStage_EH() {
  if (m_started)
    return;
  m_started = true;
  if (Global::OfflineMode) {
    m_dataXml = ManageFile::inst ? ManageFile::inst->readXmlFile(Paths::OFFLINE_CONFIG_FILENAME) : std::nullopt;
    // Reported from the event loop, so the owner is not called back from
    // inside its own addChild().
    platform::Clock::delay(0, this, [this] { Events::dispatch(this, UIEvent(UIEvent::CONFIG_XML_LOADED, this)); });
    return;
  }
  fetch();
}

void ReadConfig::fetch() {
  m_reader = new ReadXml(Paths::CONFIG_REQUEST_PAGE(), QStringLiteral("Loading Configuration.."), UIEvent::XML_LOADED);
  m_reader->expect(DocumentKind::configuration());
  Events::listen(m_reader, UIEvent::XML_LOADED, this, [this](const UIEvent &e) { onXmlLoaded_EH(e); });
  // The error line stays; the overlay's Retry button fetches again.
  m_reader->offerRetryOnFailure();
  addChild(m_reader);
}

void ReadConfig::onXmlLoaded_EH(const UIEvent &event) {
  if (m_reader) {
    m_reader->removeFromParent();
    m_reader->deleteLater();
    m_reader = nullptr;
  }
  if (preloader::Loading::inst)
    preloader::Loading::inst->hideRetry();
  m_dataXml = event.data().value<QDomDocument>();
  if (ManageFile::inst)
    ManageFile::inst->saveXMLFile(Paths::OFFLINE_CONFIG_FILENAME, m_dataXml);
  Events::dispatch(this, UIEvent(UIEvent::CONFIG_XML_LOADED, this));
}

void ReadConfig::retry() {
  if (m_reader)
    m_reader->retry();
  else if (!Global::OfflineMode)
    fetch();
}

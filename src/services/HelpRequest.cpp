#include "HelpRequest.h"

#include "ManageFile.h"
#include "Paths.h"
#include "RequestPage.h"
#include "SecondaryRequest.h"

#include "shell/Events.h"
#include "shell/Global.h"

using platform::DisplayObject;

HelpRequest::HelpRequest(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("HelpRequest")); }

HelpRequest::~HelpRequest() {
  if (m_request)
    m_request->removeFromParentAndDelete();
}

QString HelpRequest::storeName() const {
  return ManageFile::regionFolder() + u'/' + Paths::OFFLINE_HELP_SERVICE_FILENAME;
}

void HelpRequest::fetch() {
  m_toMap = false;
  request();
}

void HelpRequest::sendRequest() {
  m_toMap = true;
  request();
}

void HelpRequest::request() {
  if (Global::OfflineMode) {
    MapXml = ManageFile::inst ? ManageFile::inst->readXmlFile(storeName()) : std::nullopt;
    finish();
    return;
  }
  if (m_request)
    m_request->removeFromParentAndDelete();
  m_request = new RequestPage(Paths::HELP_REQUEST_PAGE(), {}, REQUEST_LABEL, UIEvent::XML_LOADED);
  m_request->expect(DocumentKind::help());
  Events::listen(m_request, UIEvent::XML_LOADED, this, [this](const UIEvent &e) { onXmlLoaded_EH(e); });
  if (DisplayObject *root = SecondaryRequest::chartRoot())
    root->addChild(m_request);
}

void HelpRequest::onXmlLoaded_EH(const UIEvent &event) {
  if (event.data().isValid()) {
    MapXml = event.data().value<QDomDocument>();
    if (ManageFile::inst)
      ManageFile::inst->saveXMLFile(storeName(), MapXml);
  } else {
    MapXml.reset();
  }
  if (m_request) {
    m_request->removeFromParent();
    m_request->deleteLater();
    m_request = nullptr;
  }
  finish();
}

void HelpRequest::finish() {
  if (!m_toMap) {
    emit helpLoaded();
    return;
  }
  emit mapStepDone();
}

void HelpRequest::loadHelp() { emit helpOverlayRequested(); }

#include "SecondaryRequest.h"

#include "InternetConnection.h"
#include "ManageFile.h"
#include "XmlDocument.h"

#include "shell/DebugWindow.h"
#include "shell/Events.h"
#include "shell/FlashVariable.h"
#include "shell/Global.h"
#include "shell/LayerLoading.h"

#include "platform/Http.h"

#include <cmath>

using platform::DisplayObject;

namespace {
DisplayObject *appRoot() { return Global::main ? Global::main->appRoot() : Global::stage.data(); }

int percentOf(qint64 received, qint64 total) {
  return total > 0 ? int(std::lround(100.0 * double(received) / double(total))) : 0;
}
} // namespace

SecondaryRequest::SecondaryRequest(QObject *parent) : QObject(parent) {}

bool SecondaryRequest::isBusy() const { return m_probe || m_reply; }

SecondaryRequest::~SecondaryRequest() {
  if (m_probe)
    m_probe->removeFromParentAndDelete();
}

void SecondaryRequest::probe(std::function<void()> next) {
  if (m_probe)
    m_probe->removeFromParentAndDelete();
  m_afterProbe = std::move(next);
  m_probe = new InternetConnection;
  Events::listen(m_probe, UIEvent::INTRNET_CONNECTION_STATUS, this,
                 [this](const UIEvent &e) { onInternetStatus_EH(e); });
  if (DisplayObject *root = appRoot())
    root->addChild(m_probe);
  m_probe->init();
}

void SecondaryRequest::onInternetStatus_EH(const UIEvent &) {
  if (m_probe) {
    m_probe->removeFromParent();
    m_probe->deleteLater();
    m_probe = nullptr;
  }
  if (auto next = std::exchange(m_afterProbe, nullptr))
    next();
}

void SecondaryRequest::post(const QString &address, const FormVariables &variables, std::function<void(int)> progress,
                            std::function<void(std::optional<QDomDocument>)> done) {
  if (m_reply)
    m_reply->deleteLater();
  m_reply = platform::Http::post(platform::Http::toUrl(address), variables, {}, this);
  platform::HttpReply *reply = m_reply;
  if (progress)
    connect(reply, &platform::HttpReply::progress, this,
            [progress](qint64 received, qint64 total) { progress(percentOf(received, total)); });
  connect(reply, &platform::HttpReply::finished, this, [this, reply, done = std::move(done)] {
    if (m_reply == reply)
      m_reply = nullptr;
    reply->deleteLater();
    if (!reply->ok()) {
      DebugWindow::write(u'\n' + logName() + u"onIOError_EH::" + reply->errorString());
      done(std::nullopt);
      return;
    }
    QString error;
    std::optional<QDomDocument> document = xmldoc::parse(reply->body(), &error);
    if (!document)
      DebugWindow::write(u'\n' + logName() + u"extractData_EH::" + error + u" :: " +
                         platform::Http::displayAddress(reply->url()));
    done(std::move(document));
  });
}

RegionDocumentRequest::RegionDocumentRequest(QObject *parent) : SecondaryRequest(parent) {}

QString RegionDocumentRequest::storeName() const { return ManageFile::regionFolder() + u'/' + storeFileName(); }

void RegionDocumentRequest::sendRequest() {
  probe([this] { afterProbe(); });
}

void RegionDocumentRequest::afterProbe() {
  if (Global::OfflineMode) {
    MapXml = ManageFile::inst ? ManageFile::inst->readXmlFile(storeName()) : std::nullopt;
    emit loaded();
    return;
  }
  if (common::Loading::inst) {
    common::Loading::inst->setLabel(barLabel());
    common::Loading::inst->show();
  }
  QString regionId = FlashVariable::inst ? FlashVariable::inst->regionId : FlashVariable::DEFAULT_REGION_ID;
  post(
      address(), {{QStringLiteral("regionid"), regionId}},
      [](int percent) {
        if (common::Loading::inst)
          common::Loading::inst->updateProgress(percent);
      },
      [this](std::optional<QDomDocument> document) { onReply(std::move(document)); });
}

void RegionDocumentRequest::onReply(std::optional<QDomDocument> document) {
  // The bar is shared with the other request: whichever ends first hides it.
  if (common::Loading::inst)
    common::Loading::inst->hide();
  if (!document)
    return;
  MapXml = std::move(document);
  if (ManageFile::inst)
    ManageFile::inst->saveXMLFile(storeName(), MapXml);
  emit loaded();
}

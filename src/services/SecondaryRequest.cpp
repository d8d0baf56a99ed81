#include "SecondaryRequest.h"

#include "InternetConnection.h"
#include "ManageFile.h"

#include "shell/DebugWindow.h"
#include "shell/Events.h"
#include "shell/FlashVariable.h"
#include "shell/Global.h"
#include "shell/LayerLoading.h"

#include "platform/Http.h"
#include "platform/Stage.h"

#include <cmath>

using platform::DisplayObject;

namespace {
int percentOf(qint64 received, qint64 total) {
  return total > 0 ? int(std::lround(100.0 * double(received) / double(total))) : 0;
}
} // namespace

FormPost::FormPost(const QString &address, const FormVariables &variables, const QString &owner,
                   DisplayObject *parent) :
    DocumentRequest(QStringLiteral("FormPost"), address, QString(), UIEvent::XML_LOADED, parent),
    m_variables(variables), m_owner(owner) {}

void FormPost::begin() {
  platform::HttpReply *reply = platform::Http::post(platform::Http::toUrl(address()), m_variables, {}, this);
  connect(reply, &platform::HttpReply::progress, this,
          [this](qint64 received, qint64 total) { emit progress(percentOf(received, total)); });
  watch(reply);
}

void FormPost::onReply(platform::HttpReply *reply) {
  QString error;
  if (!reply->ok())
    DebugWindow::write(u'\n' + m_owner + u"onIOError_EH::" + reply->errorString());
  else if (!take(reply, &error))
    DebugWindow::write(u'\n' + m_owner + u"extractData_EH::" + error + u" :: " +
                       platform::Http::displayAddress(reply->url()));
  complete();
}

DisplayObject *SecondaryRequest::appRoot() {
  if (Global::main)
    return Global::main->appRoot();
  if (Global::stage)
    return Global::stage.data();
  return platform::Stage::instance() ? platform::Stage::instance()->root() : nullptr;
}

DisplayObject *SecondaryRequest::chartRoot() {
  DisplayObject *root = appRoot();
  if (!root)
    return nullptr;
  DisplayObject *background = root->childByName(QStringLiteral("BackGroundUI"));
  return background ? background : root;
}

SecondaryRequest::SecondaryRequest(QObject *parent) : QObject(parent) {}

bool SecondaryRequest::isBusy() const { return m_probe || m_post; }

SecondaryRequest::~SecondaryRequest() {
  if (m_probe)
    m_probe->removeFromParentAndDelete();
  if (m_post)
    m_post->removeFromParentAndDelete();
}

void SecondaryRequest::probe(std::function<void()> next) {
  m_afterProbe = std::move(next);
  InternetConnection::start(m_probe, appRoot(), this, [this](bool) {
    if (auto next = std::exchange(m_afterProbe, nullptr))
      next();
  });
}

void SecondaryRequest::post(const QString &address, const FormVariables &variables, std::function<void(int)> progress,
                            std::function<void(std::optional<QDomDocument>)> done, const DocumentKind *kind) {
  if (m_post)
    m_post->removeFromParentAndDelete();
  auto *post = new FormPost(address, variables, logName());
  if (kind)
    post->expect(*kind);
  m_post = post;
  if (progress)
    connect(post, &FormPost::progress, this, std::move(progress));
  Events::listen(post, UIEvent::XML_LOADED, this, [this, post, done = std::move(done)](const UIEvent &) {
    std::optional<QDomDocument> document = post->Data();
    if (m_post == post)
      m_post = nullptr;
    post->removeFromParent();
    post->deleteLater();
    done(std::move(document));
  });
  if (DisplayObject *root = chartRoot())
    root->addChild(post);
}

RegionDocumentRequest::RegionDocumentRequest(QObject *parent) : SecondaryRequest(parent) {}

QString RegionDocumentRequest::storeName() const { return ManageFile::regionFolder() + u'/' + storeFileName(); }

void RegionDocumentRequest::sendRequest() {
  probe([this] { afterProbe(); });
}

StoredDocument RegionDocumentRequest::stored() const { return StoredDocument(storeName()); }

void RegionDocumentRequest::afterProbe() {
  if (Global::OfflineMode) {
    MapXml = stored().offlineCopy();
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
      [this](std::optional<QDomDocument> document) { onReply(std::move(document)); }, &documentKind());
}

void RegionDocumentRequest::onReply(std::optional<QDomDocument> document) {
  // The bar is shared with the other request: whichever ends first hides it.
  if (common::Loading::inst)
    common::Loading::inst->hide();
  if (!document)
    return;
  MapXml = std::move(document);
  stored().keep(MapXml);
  emit loaded();
}

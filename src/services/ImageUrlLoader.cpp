#include "ImageUrlLoader.h"

#include "ImageDecode.h"
#include "ManageFile.h"

#include "shell/DebugWindow.h"
#include "shell/Events.h"
#include "shell/Global.h"
#include "shell/LayerLoading.h"
#include "shell/PreloaderLoading.h"

#include "platform/Clock.h"
#include "platform/Http.h"

namespace {
constexpr qint64 MAX_IMAGE_BYTES = 32LL * 1024 * 1024;

void hideLayerBar() {
  if (common::Loading::inst)
    common::Loading::inst->hide();
}
} // namespace

ImageUrlLoader::ImageUrlLoader(const QString &address, MapAreaVO *record, const QString &layerId,
                               const QString &layerName, bool layerMode, const QString &offlineName,
                               platform::DisplayObject *parent) :
    DisplayObject(parent),
    m_address(address), m_record(record), m_layerId(layerId), m_layerName(layerName), m_layerMode(layerMode),
    m_offlineName(offlineName) {
  setName(QStringLiteral("ImageUrlLoader"));
  setMouseEnabled(false);
  setMouseChildren(false);
  connect(this, &DisplayObject::addedToStage, this, &ImageUrlLoader::onAddedToStage_EH);
}

ImageUrlLoader::~ImageUrlLoader() {
  if (m_content && !m_content->parentItem() && !m_content->parent())
    delete m_content;
}

QString ImageUrlLoader::baseImageName(const QString &layerId, const QString &layerName) {
  return ManageFile::regionFolder() + u"/images/" + ManageFile::safeName(layerId + layerName + u".png");
}

void ImageUrlLoader::onAddedToStage_EH() {
  if (m_started)
    return;
  m_started = true;
  if (Global::OfflineMode) {
    // From the event loop, so the owner is not called back inside addChild().
    platform::Clock::delay(0, this, [this] { loadOffline(); });
    return;
  }
  if (preloader::Loading::inst)
    m_label = preloader::Loading::inst->Message();
  platform::HttpOptions options;
  options.maxBytes = MAX_IMAGE_BYTES;
  m_reply = platform::Http::get(platform::Http::toUrl(m_address), options, this);
  connect(m_reply, &platform::HttpReply::progress, this, &ImageUrlLoader::onProgress_EH);
  connect(m_reply, &platform::HttpReply::finished, this, &ImageUrlLoader::onReply_EH);
}

void ImageUrlLoader::loadOffline() {
  QByteArray bytes;
  if (ManageFile::inst)
    bytes = ManageFile::inst->readFile(m_layerMode ? m_address : baseImageName(m_layerId, m_layerName));
  if (bytes.size() > 0) {
    decode(bytes);
    return;
  }
  hideLayerBar();
  finish(nullptr);
}

void ImageUrlLoader::onProgress_EH(qint64 received, qint64 total) {
  int percent = total > 0 ? int(double(received) / double(total) * 100.0) : 0;
  preloader::Loading::message(m_label + u" \n" + QString::number(percent) + u"%");
  if (common::Loading::inst)
    common::Loading::inst->updateProgress(percent);
}

void ImageUrlLoader::onReply_EH() {
  platform::HttpReply *reply = m_reply;
  m_reply = nullptr;
  reply->deleteLater();
  hideLayerBar();
  if (!reply->ok()) {
    DebugWindow::write(u"\nImageUrlLoader::onIOError_EH::" + reply->errorString());
    finish(nullptr);
    return;
  }
  QByteArray bytes = reply->body();
  if (bytes.isEmpty()) {
    finish(nullptr);
    return;
  }
  // Only a picture that decodes is worth keeping for offline use.
  QString error;
  QImage image = imagedecode::decode(bytes, &error);
  if (image.isNull()) {
    DebugWindow::write(u"\nImageUrlLoader::onDecodeError_EH::" + error);
    finish(nullptr);
    return;
  }
  if (ManageFile::inst) {
    if (!m_layerMode)
      ManageFile::inst->saveFile(baseImageName(m_layerId, m_layerName), bytes);
    else if (!m_offlineName.isEmpty())
      ManageFile::inst->saveFile(m_offlineName, bytes);
  }
  finish(new platform::Bitmap(image));
}

void ImageUrlLoader::decode(const QByteArray &bytes) {
  QString error;
  QImage image = imagedecode::decode(bytes, &error);
  hideLayerBar();
  if (image.isNull()) {
    DebugWindow::write(u"\nImageUrlLoader::onDecodeError_EH::" + error);
    finish(nullptr);
    return;
  }
  finish(new platform::Bitmap(image));
}

void ImageUrlLoader::finish(platform::Bitmap *picture) {
  if (m_done) {
    delete picture;
    return;
  }
  m_done = true;
  m_content = picture;
  QVariant data = picture ? QVariant::fromValue(picture) : QVariant();
  Events::dispatch(this, UIEvent(UIEvent::IMAGE_LOADED, this, data));
}

#include "ImageLoader.h"

#include "ImageDecode.h"

#include "shell/DebugWindow.h"
#include "shell/Events.h"
#include "shell/LayerLoading.h"
#include "shell/PreloaderLoading.h"

#include "platform/Http.h"

#include <cmath>

namespace {
constexpr qint64 MAX_IMAGE_BYTES = 32LL * 1024 * 1024;
}

ImageLoader::ImageLoader(const QString &address, platform::DisplayObject *parent) :
    DisplayObject(parent), m_address(address) {
  setName(QStringLiteral("ImageLoader"));
  setMouseEnabled(false);
  setMouseChildren(false);
  connect(this, &DisplayObject::addedToStage, this, &ImageLoader::onAddedToStage_EH);
}

ImageLoader::~ImageLoader() {
  if (m_content && !m_content->parentItem() && !m_content->parent())
    delete m_content;
}

void ImageLoader::onAddedToStage_EH() {
  if (m_started)
    return;
  m_started = true;
  if (preloader::Loading::inst)
    m_label = preloader::Loading::inst->Message();
  platform::HttpOptions options;
  options.maxBytes = MAX_IMAGE_BYTES;
  m_reply = platform::Http::get(platform::Http::toUrl(m_address), options, this);
  connect(m_reply, &platform::HttpReply::progress, this, &ImageLoader::onProgress_EH);
  connect(m_reply, &platform::HttpReply::finished, this, &ImageLoader::onReply_EH);
}

void ImageLoader::onProgress_EH(qint64 received, qint64 total) {
  double part = total > 0 ? double(received) / double(total) * 100.0 : 0.0;
  preloader::Loading::message(m_label + u" \n" + QString::number(int(part)) + u"%");
  if (common::Loading::inst)
    common::Loading::inst->updateProgress(int(std::lround(part)));
}

void ImageLoader::onReply_EH() {
  platform::HttpReply *reply = m_reply;
  m_reply = nullptr;
  reply->deleteLater();
  QString error = reply->errorString();
  QImage image = reply->ok() ? imagedecode::decode(reply->body(), &error) : QImage();
  if (image.isNull()) {
    DebugWindow::write(u"\nImageLoader::onIOError_EH::" + error);
    if (common::Loading::inst)
      common::Loading::inst->hide();
    finish(nullptr);
    return;
  }
  finish(new platform::Bitmap(image));
  if (common::Loading::inst)
    common::Loading::inst->hide();
}

void ImageLoader::finish(platform::Bitmap *picture) {
  if (m_done) {
    delete picture;
    return;
  }
  m_done = true;
  m_content = picture;
  QVariant data = picture ? QVariant::fromValue(picture) : QVariant();
  Events::dispatch(this, UIEvent(UIEvent::IMAGE_LOADED, this, data));
}

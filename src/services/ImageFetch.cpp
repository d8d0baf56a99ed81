#include "ImageFetch.h"

#include "shell/Events.h"
#include "shell/LayerLoading.h"
#include "shell/PreloaderLoading.h"

#include "platform/Http.h"

#include <cmath>

namespace {
constexpr qint64 MAX_IMAGE_BYTES = 32LL * 1024 * 1024;
} // namespace

ImageFetch::ImageFetch(const QString &name, const QString &address, platform::DisplayObject *parent) :
    PlacedRequest(name, parent), m_address(address) {}

ImageFetch::~ImageFetch() {
  if (m_content && !m_content->parentItem() && !m_content->parent())
    delete m_content;
}

void ImageFetch::fetch() {
  if (preloader::Loading::inst)
    m_label = preloader::Loading::inst->Message();
  platform::HttpOptions options;
  options.maxBytes = MAX_IMAGE_BYTES;
  m_reply = platform::Http::get(platform::Http::toUrl(m_address), options, this);
  connect(m_reply, &platform::HttpReply::progress, this, &ImageFetch::onProgress_EH);
  connect(m_reply, &platform::HttpReply::finished, this, [this] {
    platform::HttpReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    onReply(reply);
  });
}

void ImageFetch::onProgress_EH(qint64 received, qint64 total) {
  double part = total > 0 ? double(received) / double(total) * 100.0 : 0.0;
  // The overlay's line always cuts the percentage; the bar may round it.
  preloader::Loading::message(m_label + u" \n" + QString::number(int(part)) + u"%");
  if (common::Loading::inst)
    common::Loading::inst->updateProgress(m_barRounded ? int(std::lround(part)) : int(part));
}

void ImageFetch::finish(platform::Bitmap *picture) {
  if (m_done) {
    delete picture;
    return;
  }
  m_done = true;
  m_content = picture;
  QVariant data = picture ? QVariant::fromValue(picture) : QVariant();
  Events::dispatch(this, UIEvent(UIEvent::IMAGE_LOADED, this, data));
}

void ImageFetch::hideLayerBar() {
  if (common::Loading::inst)
    common::Loading::inst->hide();
}

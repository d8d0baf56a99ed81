#include "ImageLoader.h"

#include "ImageDecode.h"

#include "shell/DebugWindow.h"

#include "platform/Http.h"

ImageLoader::ImageLoader(const QString &address, platform::DisplayObject *parent) :
    ImageFetch(QStringLiteral("ImageLoader"), address, parent) {
  setBarRounded(true);
}

void ImageLoader::onReply(platform::HttpReply *reply) {
  QString error = reply->errorString();
  QImage image = reply->ok() ? imagedecode::decode(reply->body(), &error, m_maxSize, m_budget.get()) : QImage();
  if (image.isNull()) {
    DebugWindow::write(u"\nImageLoader::onIOError_EH::" + error);
    hideLayerBar();
    finish(nullptr);
    return;
  }
  // Reported first, then the bar goes.
  finish(new platform::Bitmap(image));
  hideLayerBar();
}

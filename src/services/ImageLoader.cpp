#include "ImageLoader.h"

#include "ImageDecode.h"

#include "shell/DebugWindow.h"

#include "platform/Http.h"

ImageLoader::ImageLoader(const QString &address, platform::DisplayObject *parent) :
    ImageFetch(QStringLiteral("ImageLoader"), address, parent) {}

void ImageLoader::onReply(platform::HttpReply *reply) {
  QString error = reply->errorString();
  QImage image = reply->ok() ? imagedecode::decode(reply->body(), &error) : QImage();
  hideLayerBar();
  if (image.isNull()) {
    DebugWindow::write(u"\nImageLoader::onIOError_EH::" + error);
    finish(nullptr);
    return;
  }
  finish(new platform::Bitmap(image));
}

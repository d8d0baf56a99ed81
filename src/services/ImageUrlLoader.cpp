#include "ImageUrlLoader.h"

#include "ImageDecode.h"
#include "ManageFile.h"

#include "shell/DebugWindow.h"
#include "shell/Global.h"

#include "platform/BackgroundWork.h"
#include "platform/Clock.h"
#include "platform/DisplayObject.h"
#include "platform/Http.h"

ImageUrlLoader::ImageUrlLoader(const QString &address, MapAreaVO *record, const QString &layerId,
                               const QString &layerName, bool layerMode, const QString &offlineName,
                               platform::DisplayObject *parent) :
    ImageFetch(QStringLiteral("ImageUrlLoader"), address, parent),
    m_record(record), m_layerId(layerId), m_layerName(layerName), m_layerMode(layerMode), m_offlineName(offlineName) {}

QString ImageUrlLoader::baseImageName(const QString &layerId, const QString &layerName) {
  return ManageFile::regionFolder() + u"/images/" + ManageFile::safeName(layerId + layerName + u".png");
}

void ImageUrlLoader::begin() {
  if (Global::OfflineMode) {
    // From the event loop, so the owner is not called back inside addChild().
    platform::Clock::delay(0, this, [this] { loadOffline(); });
    return;
  }
  fetch();
}

void ImageUrlLoader::loadOffline() {
  QByteArray bytes;
  if (ManageFile::inst)
    bytes = ManageFile::inst->readFile(m_layerMode ? address() : baseImageName(m_layerId, m_layerName));
  if (bytes.size() > 0) {
    decodeAndStore(bytes, QString());
    return;
  }
  hideLayerBar();
  finish(nullptr);
}

void ImageUrlLoader::onReply(platform::HttpReply *reply) {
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
  QString storePath;
  if (ManageFile::inst) {
    const QString name = m_layerMode ? m_offlineName : baseImageName(m_layerId, m_layerName);
    if (!name.isEmpty())
      storePath = ManageFile::inst->fullPath(name);
  }
  decodeAndStore(bytes, storePath);
}

// Decoding a layer takes tens of milliseconds, so it runs on the worker
// thread while the screen keeps drawing. Only a picture that decodes is kept
// for offline use; its write (with its sync) runs on the store's writer
// while the chart goes on with the next step.
void ImageUrlLoader::decodeAndStore(const QByteArray &bytes, const QString &storePath) {
  platform::BackgroundWork::run(this, [this, bytes, storePath]() -> platform::BackgroundWork::Step {
    QString error;
    const QImage image = platform::Bitmap::drawableForm(imagedecode::decode(bytes, &error));
    return [this, image, error, bytes, storePath] {
      hideLayerBar();
      if (image.isNull()) {
        DebugWindow::write(u"\nImageUrlLoader::onDecodeError_EH::" + error);
        finish(nullptr);
        return;
      }
      if (!storePath.isEmpty())
        ManageFile::writeLater(storePath, bytes);
      finish(new platform::Bitmap(image));
    };
  });
}

#include "ImageUrlLoader.h"

#include "ImageDecode.h"
#include "ManageFile.h"

#include "shell/DebugWindow.h"
#include "shell/Global.h"

#include "platform/Clock.h"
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
    decode(bytes);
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

#include "ImageHTMLUrlLoader.h"

#include "ImageDecode.h"
#include "ManageFile.h"

#include "shell/DebugWindow.h"
#include "shell/Events.h"
#include "shell/Global.h"

#include "platform/Clock.h"
#include "platform/DisplayObject.h"
#include "platform/Http.h"

namespace {
constexpr qint64 MAX_IMAGE_BYTES = 32LL * 1024 * 1024;
}

ImageHTMLUrlLoader::ImageHTMLUrlLoader(const QString &address, QObject *target, QObject *parent) :
    QObject(parent), m_address(address), m_target(target) {
  m_fileName = address.mid(address.lastIndexOf(u'/') + 1);
  platform::Clock::delay(0, this, [this] { start(); });
}

ImageHTMLUrlLoader::~ImageHTMLUrlLoader() {
  if (m_content && !m_content->parentItem() && !m_content->parent())
    delete m_content;
}

QString ImageHTMLUrlLoader::storeName() const {
  return ManageFile::regionFolder() + u"/html_images/" + ManageFile::safeName(m_fileName);
}

void ImageHTMLUrlLoader::start() {
  if (Global::OfflineMode) {
    QByteArray bytes;
    if (ManageFile::inst && !m_fileName.isEmpty())
      bytes = ManageFile::inst->readFile(storeName());
    if (bytes.size() > 0)
      decode(bytes);
    else
      finish();
    return;
  }
  platform::HttpOptions options;
  options.maxBytes = MAX_IMAGE_BYTES;
  m_reply = platform::Http::get(platform::Http::toUrl(m_address), options, this);
  connect(m_reply, &platform::HttpReply::finished, this, &ImageHTMLUrlLoader::onReply_EH);
}

void ImageHTMLUrlLoader::onReply_EH() {
  platform::HttpReply *reply = m_reply;
  m_reply = nullptr;
  reply->deleteLater();
  if (!reply->ok()) {
    DebugWindow::write(u"\nImageHTMLUrlLoader::onIOError_EH::" + reply->errorString());
    finish();
    return;
  }
  QByteArray bytes = reply->body();
  if (bytes.isEmpty()) {
    finish();
    return;
  }
  QString error;
  QImage image = imagedecode::decode(bytes, &error, m_maxSize, m_budget.get());
  if (image.isNull()) {
    DebugWindow::write(u"\nImageHTMLUrlLoader::onDecodeError_EH::" + error);
    finish();
    return;
  }
  // An address ending in "/" names no file to keep.
  if (ManageFile::inst && !m_fileName.isEmpty())
    ManageFile::inst->saveFile(storeName(), bytes);
  m_content = new platform::Bitmap(image);
  finish();
}

void ImageHTMLUrlLoader::decode(const QByteArray &bytes) {
  QString error;
  QImage image = imagedecode::decode(bytes, &error, m_maxSize, m_budget.get());
  if (image.isNull())
    DebugWindow::write(u"\nImageHTMLUrlLoader::onDecodeError_EH::" + error);
  else
    m_content = new platform::Bitmap(image);
  finish();
}

void ImageHTMLUrlLoader::finish() {
  if (m_done)
    return;
  m_done = true;
  // Sent without sender or data; the receiver reads ImageLoader() and Target().
  Events::dispatch(this, UIEvent(UIEvent::IMAGE_LOADED));
}

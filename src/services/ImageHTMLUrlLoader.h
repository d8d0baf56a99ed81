#pragma once

#include "ImageDecode.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace platform {
class Bitmap;
class HttpReply;
} // namespace platform

// Loads one picture of a written report, cached in the region folder's
// "html_images" under the last part of its address. It starts when made (its
// work begins on the next turn of the event loop, so the maker can listen
// first) and sends "imageloaded" exactly once, with neither sender nor data;
// the receiver reads ImageLoader() (nullptr on failure) and Target().
//
// Ownership: its maker owns it (QObject parent); the picture as
// ImageUrlLoader's holder.
class ImageHTMLUrlLoader : public QObject {
  Q_OBJECT
public:
  ImageHTMLUrlLoader(const QString &address, QObject *target, QObject *parent = nullptr);
  ~ImageHTMLUrlLoader() override;

  QString address() const { return m_address; }
  // The decoded picture's holder; nullptr before or on failure.
  platform::Bitmap *ImageLoader() const { return m_content; }
  QObject *Target() const { return m_target; }
  // The store name: "html_images" in the region folder, then the file name.
  QString storeName() const;
  // Decodes at most at maxSize and within the budget (shared by the
  // pictures of the maker); set before the work begins.
  void setDecodeLimits(QSize maxSize, std::shared_ptr<imagedecode::Budget> budget) {
    m_maxSize = maxSize;
    m_budget = std::move(budget);
  }

private:
  void start();
  void onReply_EH();
  void decode(const QByteArray &bytes);
  void finish();

  QString m_address;
  QString m_fileName;
  QPointer<QObject> m_target;
  QPointer<platform::HttpReply> m_reply;
  QPointer<platform::Bitmap> m_content;
  bool m_done = false;
  QSize m_maxSize;
  std::shared_ptr<imagedecode::Budget> m_budget;
};

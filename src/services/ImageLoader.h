#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>
#include <QString>

namespace platform {
class HttpReply;
}

// A plain image load from an address, without the store (animation frames).
// Starts when placed in the tree and sends "imageloaded" exactly once: by =
// itself, data = the decoded picture's holder (a QVariant of
// platform::Bitmap *), or no data on failure.
//
// Ownership: as ImageUrlLoader's holder.
class ImageLoader : public platform::DisplayObject {
  Q_OBJECT
public:
  explicit ImageLoader(const QString &address, platform::DisplayObject *parent = nullptr);
  ~ImageLoader() override;

  QString address() const { return m_address; }
  platform::Bitmap *content() const { return m_content; }

private:
  void onAddedToStage_EH();
  void onProgress_EH(qint64 received, qint64 total);
  void onReply_EH();
  void finish(platform::Bitmap *picture);

  QString m_address;
  QString m_label;
  QPointer<platform::HttpReply> m_reply;
  QPointer<platform::Bitmap> m_content;
  bool m_started = false;
  bool m_done = false;
};

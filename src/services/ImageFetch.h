#pragma once

#include "PlacedRequest.h"

#include <QPointer>
#include <QString>

namespace platform {
class Bitmap;
class HttpReply;
} // namespace platform

// What the image loaders share: they start once when placed in the tree
// (see PlacedRequest),
// fetch with the image size cap, show progress on the loading overlay and
// the layer loading bar, and send "imageloaded" exactly once (by = the
// loader, data = the picture's holder as a QVariant of platform::Bitmap *,
// or no data on failure).
//
// Ownership: the holder belongs to the loader until the receiver adds it to
// the tree; a holder nobody took is deleted with the loader.
class ImageFetch : public PlacedRequest {
  Q_OBJECT
public:
  ~ImageFetch() override;

  QString address() const { return m_address; }
  // The decoded picture once done; nullptr before or on failure.
  platform::Bitmap *content() const { return m_content; }

protected:
  ImageFetch(const QString &name, const QString &address, platform::DisplayObject *parent);

  // Called with the finished reply; it is deleted later by the base.
  virtual void onReply(platform::HttpReply *reply) = 0;

  void fetch();
  void finish(platform::Bitmap *picture);
  static void hideLayerBar();
  // The layer loading bar shows the percentage rounded to the nearest whole
  // number instead of cut.
  void setBarRounded(bool rounded) { m_barRounded = rounded; }

private:
  void onProgress_EH(qint64 received, qint64 total);

  QString m_address;
  QString m_label;
  QPointer<platform::HttpReply> m_reply;
  QPointer<platform::Bitmap> m_content;
  bool m_done = false;
  bool m_barRounded = false;
};

#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>
#include <QString>

class MapAreaVO;
namespace platform {
class HttpReply;
}

// Loads one chart image when placed in the tree and sends "imageloaded"
// exactly once: by = itself, data = the decoded picture's holder (a QVariant
// of platform::Bitmap *), or no data on any failure. Online the bytes are
// stored before they are decoded; offline they are read from the store:
// - base mode (layerMode false): "R<region>/images/" + layerId + layerName + ".png"
// - layer mode: the address itself is the store name when offline; online the
//   bytes are stored under offlineName (nothing when it is empty).
//
// Ownership: the holder belongs to the loader until the receiver adds it to
// the tree; a holder nobody took is deleted with the loader.
class ImageUrlLoader : public platform::DisplayObject {
  Q_OBJECT
public:
  ImageUrlLoader(const QString &address, MapAreaVO *record, const QString &layerId, const QString &layerName,
                 bool layerMode = false, const QString &offlineName = QString(),
                 platform::DisplayObject *parent = nullptr);
  ~ImageUrlLoader() override;

  QString address() const { return m_address; }
  MapAreaVO *GetMapAreaVO() const { return m_record; }
  void SetMapAreaVO(MapAreaVO *record) { m_record = record; }
  bool layerMode() const { return m_layerMode; }
  QString offlineName() const { return m_offlineName; }
  // The decoded picture once done; nullptr before or on failure.
  platform::Bitmap *content() const { return m_content; }

  // The store name of a layer's base image.
  static QString baseImageName(const QString &layerId, const QString &layerName);

private:
  void onAddedToStage_EH();
  void loadOffline();
  void onProgress_EH(qint64 received, qint64 total);
  void onReply_EH();
  void decode(const QByteArray &bytes);
  void finish(platform::Bitmap *picture);

  QString m_address;
  MapAreaVO *m_record;
  QString m_layerId;
  QString m_layerName;
  bool m_layerMode;
  QString m_offlineName;
  QString m_label;
  QPointer<platform::HttpReply> m_reply;
  QPointer<platform::Bitmap> m_content;
  bool m_started = false;
  bool m_done = false;
};

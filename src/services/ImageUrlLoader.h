#pragma once

#include "ImageFetch.h"

class MapAreaVO;

// Loads one chart image (see ImageFetch for its event and ownership). Online
// the bytes are stored once they decode; offline they are read from the store:
// - base mode (layerMode false): "R<region>/images/" + layerId + layerName + ".png"
// - layer mode: the address itself is the store name when offline; online the
//   bytes are stored under offlineName (nothing when it is empty).
class ImageUrlLoader : public ImageFetch {
  Q_OBJECT
public:
  ImageUrlLoader(const QString &address, MapAreaVO *record, const QString &layerId, const QString &layerName,
                 bool layerMode = false, const QString &offlineName = QString(),
                 platform::DisplayObject *parent = nullptr);

  MapAreaVO *GetMapAreaVO() const { return m_record; }
  void SetMapAreaVO(MapAreaVO *record) { m_record = record; }
  bool layerMode() const { return m_layerMode; }
  QString offlineName() const { return m_offlineName; }

  // The store name of a layer's base image.
  static QString baseImageName(const QString &layerId, const QString &layerName);

private:
  void begin() override;
  void onReply(platform::HttpReply *reply) override;
  void loadOffline();
  void decodeAndStore(const QByteArray &bytes, const QString &storePath);

  MapAreaVO *m_record;
  QString m_layerId;
  QString m_layerName;
  bool m_layerMode;
  QString m_offlineName;
};

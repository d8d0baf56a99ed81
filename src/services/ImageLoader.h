#pragma once

#include "ImageFetch.h"

// A plain image load from an address, without the store (animation frames).
class ImageLoader : public ImageFetch {
  Q_OBJECT
public:
  explicit ImageLoader(const QString &address, platform::DisplayObject *parent = nullptr);

private:
  void begin() override { fetch(); }
  void onReply(platform::HttpReply *reply) override;
};

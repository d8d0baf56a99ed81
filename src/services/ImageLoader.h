#pragma once

#include "ImageDecode.h"
#include "ImageFetch.h"

#include <memory>

// A plain image load from an address, without the store (animation frames).
class ImageLoader : public ImageFetch {
  Q_OBJECT
public:
  explicit ImageLoader(const QString &address, platform::DisplayObject *parent = nullptr);
  // Decodes at most at maxSize and within the budget (the caller's, shared
  // by the pictures it loads).
  void setDecodeLimits(QSize maxSize, std::shared_ptr<imagedecode::Budget> budget) {
    m_maxSize = maxSize;
    m_budget = std::move(budget);
  }

private:
  void begin() override { fetch(); }
  void onReply(platform::HttpReply *reply) override;
  QSize m_maxSize;
  std::shared_ptr<imagedecode::Budget> m_budget;
};

#pragma once

#include <QString>

namespace platform {

// Settings read at launch (command line or settings file) that the lower
// layers need: the service's base address, the offline store's root and the
// position source.
class AppSettings {
public:
  static QString siteUrl();
  static void setSiteUrl(const QString &url);
  // The app's own data folder, or the --store folder; never empty.
  static QString storeRoot();
  static void setStoreRoot(const QString &path);
  // Where the boat's position comes from (see src/gps/PositionSourceAddress.h);
  // empty: the device's location service.
  static QString positionSource();
  static void setPositionSource(const QString &source);
};

} // namespace platform

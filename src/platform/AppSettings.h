#pragma once

#include <QString>

namespace platform {

// Settings read at launch (command line or settings file) that the lower
// layers need: the service's base address and the offline store's root.
class AppSettings {
public:
  static QString siteUrl();
  static void setSiteUrl(const QString &url);
  // The app's own data folder, or the --store folder; never empty.
  static QString storeRoot();
  static void setStoreRoot(const QString &path);
};

} // namespace platform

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
  // How many bytes the offline store may hold before a download for the sea
  // drops other regions' oldest dates.
  static constexpr qint64 DEFAULT_STORE_BUDGET_BYTES = 500LL * 1000 * 1000;
  static qint64 storeBudgetBytes();
  static void setStoreBudgetBytes(qint64 bytes);

  // Choices the user makes in the app, kept across starts in choices.ini of
  // the store root (a store that cannot be written keeps none).
  static QString choice(const QString &name, const QString &fallback = QString());
  static void setChoice(const QString &name, const QString &value);
};

} // namespace platform

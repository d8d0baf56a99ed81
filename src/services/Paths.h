#pragma once

#include <QString>

// The service's addresses and the offline file names. Every address is built
// from siteURL, a setting. The random number in an address only keeps caches
// from answering: each is drawn once, the first time the table is used, and
// stays the same for the whole run.
class Paths {
public:
  static QString siteURL();
  static QString INNTERCONNECTION_TEST_URL();
  static QString SERVICE_FOLDER();
  static QString ROOT_FOLDER();
  static QString MAP_IMAGES();
  static QString CSS_PATH();
  static QString CONFIG_REQUEST_PAGE();
  static QString REGION_REQUEST_PAGE();
  static QString MAPDATA_REQUEST_PAGE();
  static QString ANIMATION_DATA_REQUEST_PAGE();
  static QString TIDEDATA_REQUEST_PAGE();
  static QString REPORTS_REQUEST_PAGE();
  static QString HELP_REQUEST_PAGE();

  // In the store directory.
  static inline const QString OFFLINE_CSS_FILENAME = QStringLiteral("style.css");
  static inline const QString OFFLINE_CONFIG_FILENAME = QStringLiteral("config.xml");
  static inline const QString OFFLINE_AUTH_FILENAME = QStringLiteral("auth.xml");
  static inline const QString OFFLINE_REGION_REQUEST_FILENAME = QStringLiteral("region_service.xml");
  // In the region folder.
  static inline const QString OFFLINE_MAP_REQUEST_FILENAME = QStringLiteral("mapdata_service.xml");
  static inline const QString OFFLINE_TIDEDATA_SERVICE_FILENAME = QStringLiteral("tidedata_service.xml");
  static inline const QString OFFLINE_REPORTS_SERVICE_FILENAME = QStringLiteral("reports_service.xml");
  static inline const QString OFFLINE_HELP_SERVICE_FILENAME = QStringLiteral("help.xml");

  // A fresh pseudo-random number in [0, 1) in its decimal text form.
  static QString randomNumber();
};

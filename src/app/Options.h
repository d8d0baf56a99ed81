#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The app's settings, from its settings file and then its command line.
struct Options {
  QString siteUrl;             // empty: start the embedded demo service
  QString storeRoot;           // empty: the platform's application data folder
  QString positionSource;      // empty: the device's location service
  qint64 storeBudgetBytes = 0; // 0: the default budget of the offline store
  QHash<QString, QString> params;
  bool headless = false;
  bool touch = false;   // headless only: the touch run mode, as on a phone
  qreal pixelRatio = 0; // device pixels per window pixel of the screen; 0: the screen's own
  QString scenario;
  bool help = false;
  bool version = false;
};

// Parses arguments (without the program name). On a wrong setting returns
// false with one line in *error.
bool parseOptions(const QStringList &args, Options *options, QString *error);
// Reads the settings file (INI: siteURL, store, positionSource, storeBudgetMB, and [params]).
bool readSettingsFile(const QString &path, Options *options, QString *error);
QString optionsUsage();

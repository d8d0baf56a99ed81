#pragma once

#include <QPointer>
#include <QString>

namespace platform {
class DisplayObject;
}

// What the application root offers the components that call back into it.
class MainInterface {
public:
  virtual ~MainInterface() = default;
  virtual platform::DisplayObject *appRoot() = 0;
  virtual void draw() = 0;
  virtual void loadUI() = 0;
  virtual void readRegionXML() = 0;
  virtual void removeLoading() = 0;
  virtual void SetOverlay() = 0;
  virtual void loadCss() = 0;
  virtual void readConfiguration() = 0;
};

// Process-wide state: one copy for the whole process.
class Global {
public:
  static inline const QString MOBILE_MODE = QStringLiteral("MOBILEMODE");
  static inline const QString PC_MODE = QStringLiteral("PC_MODE");
  static inline const QString IOS_OS = QStringLiteral("IOS_OS");
  static inline const QString ANOROID_OS = QStringLiteral("ANOROID_OS");

  // Build settings; tests may switch them.
  static QString RunMode();
  static void setRunMode(const QString &mode);
  static bool isMobileMode() { return RunMode() == MOBILE_MODE; }
  static inline QString OSMode =
#if defined(Q_OS_IOS)
      IOS_OS;
#else
      ANOROID_OS; // the desktop keeps its store in the app's own data folder
#endif
  static inline QString NotationType = QStringLiteral("DMM");

  static inline bool OfflineMode = false;

  // text with "0" put in front until it is width characters long.
  static QString LeadingZeroPad(const QString &text, int width);
  // "D.MM.SS" to "D.MM.mmm": degrees, whole minutes, thousandths of a minute.
  static QString ConvertDMSToDMM(const QString &text);

  static inline QPointer<platform::DisplayObject> stage; // the screen root
  static inline MainInterface *main = nullptr;           // the application root
};

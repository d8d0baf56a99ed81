#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

// Holds the chosen region's identifier; a fresh instance starts from the
// launch parameter regionid, or "00000" when there is none.
class FlashVariable : public QObject {
  Q_OBJECT
public:
  static inline const QString DEFAULT_REGION_ID = QStringLiteral("00000");
  static inline QPointer<FlashVariable> inst;

  explicit FlashVariable(QObject *parent = nullptr);

  QString regionId;

  // The application's launch parameters (name to value), set at start.
  static void setLaunchParameters(const QHash<QString, QString> &parameters);
  static QHash<QString, QString> launchParameters();
};

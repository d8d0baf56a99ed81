/*
 * Carries a type name, the component behind the event and an optional payload to the handlers that
 * Events::dispatch() calls. Listeners are matched by comparing the type text exactly, so senders
 * and receivers should share the constants here. The fields are set in the constructor and have no
 * setters.
 */
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

// The event record components send each other when work is done.
class UIEvent {
public:
  static inline const QString INTRNET_CONNECTION_STATUS = QStringLiteral("internetconnectionstatus");
  static inline const QString LOGIN_AUTH_STATUS = QStringLiteral("loginauthstatus");
  static inline const QString OFFLINE_LOGIN_ACTIVE = QStringLiteral("offlineloginactive");
  static inline const QString CONFIG_XML_LOADED = QStringLiteral("configxmlloaded");
  static inline const QString XML_LOADED = QStringLiteral("xmlloaded");
  static inline const QString REGION_SELECTED = QStringLiteral("regionselected");
  static inline const QString LOGOUT_FROM_REGION = QStringLiteral("logoutfromregion");
  // AnimationPlayer reads the payload as a Bitmap pointer and takes an invalid one to mean that no
  // picture came.
  static inline const QString IMAGE_LOADED = QStringLiteral("imageloaded");
  static inline const QString DATE_SELECTED = QStringLiteral("dateselected");
  static inline const QString DEFAULT_DATE_SELECTED = QStringLiteral("defaultdateselected");
  static inline const QString BUOYS_SELECTION = QStringLiteral("buoysselection");
  // Reserved; nothing sends them.
  static inline const QString SYSTEM_CONFIGURED = QStringLiteral("systemconfigured");
  static inline const QString SYSTEM_LIBRARY_LOAD = QStringLiteral("systemlibraryload");
  static inline const QString ZOOM_EVENT = QStringLiteral("zoomevent");
  static inline const QString FILE_UPLOADED = QStringLiteral("fileuploaded");
  static inline const QString MAP_DATA_LOADED = QStringLiteral("mapdataloaded");
  static inline const QString REGION_XML_LOADED = QStringLiteral("regionxmlloaded");

  explicit UIEvent(const QString &type = QString(), QObject *by = nullptr, const QVariant &data = QVariant(),
                   bool bubbles = false, bool cancelable = false);

  QString type() const { return m_type; }
  // Null once that object is destroyed. Delivery goes by the sender given to dispatch(), not by
  // this.
  QObject *by() const { return m_by; }
  QVariant data() const { return m_data; }
  // Carried along only; Events::dispatch() does not consult this flag or cancelable().
  bool bubbles() const { return m_bubbles; }
  bool cancelable() const { return m_cancelable; }

  // A pointer in the payload is copied as a pointer, so both records refer to the same object.
  UIEvent clone() const { return *this; }
  // A line break, "|EVENT| ", the type name, then the payload's text form.
  QString toString() const;
  // The payload as text: true/false, numbers, texts, "null" for none.
  static QString textOf(const QVariant &value);

private:
  QString m_type;
  QPointer<QObject> m_by;
  QVariant m_data;
  bool m_bubbles;
  bool m_cancelable;
};

Q_DECLARE_METATYPE(UIEvent)

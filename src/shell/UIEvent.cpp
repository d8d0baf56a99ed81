/*
 * Turns events and their payloads into text. textOf() tries null, bool and string first, then an
 * XML document, then Qt's own conversion to string, and falls back to the type's name. An
 * "xmlloaded" event carrying 5 ends in "|EVENT| xmlloaded5", with nothing between name and
 * payload.
 */
#include "UIEvent.h"

#include <QDomDocument>

UIEvent::UIEvent(const QString &type, QObject *by, const QVariant &data, bool bubbles, bool cancelable) :
    m_type(type), m_by(by), m_data(data), m_bubbles(bubbles), m_cancelable(cancelable) {}

QString UIEvent::toString() const { return u'\n' + QStringLiteral("|EVENT| ") + m_type + textOf(m_data); }

QString UIEvent::textOf(const QVariant &value) {
  if (!value.isValid() || value.isNull())
    return QStringLiteral("null");
  switch (value.typeId()) {
  case QMetaType::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  case QMetaType::QString: return value.toString();
  default: break;
  }
  if (value.canConvert<QDomDocument>())
    return value.value<QDomDocument>().toString();
  if (value.canConvert<QString>())
    return value.toString();
  return QString::fromLatin1(value.typeName());
}

#pragma once

#include "platform/DisplayObject.h"

#include <QDomDocument>
#include <QPointer>
#include <QString>

#include <optional>

namespace platform {
class HttpReply;
}

// Reads an XML document by GET when added to the tree (the address plus
// "?rnd=" and a fresh random number), shows its progress on the loading
// overlay and sends its completion event (by = itself, data = the document
// as a QVariant of QDomDocument). On a network error or a body that is not
// well-formed it writes "ReadXml::Input_EH::" and the error on the overlay
// and sends no event; the failed() signal tells an owner that wants to offer
// a retry.
class ReadXml : public platform::DisplayObject {
  Q_OBJECT
public:
  ReadXml(const QString &address, const QString &label = QStringLiteral("Loading.."),
          const QString &completionType = QString(), platform::DisplayObject *parent = nullptr);
  ~ReadXml() override;

  QString address() const { return m_address; }
  // The address as requested, with the fresh random number; empty before.
  QString requestedAddress() const { return m_requested; }
  QString label() const { return m_label; }
  QString completionType() const { return m_type; }
  std::optional<QDomDocument> Data() const { return m_data; }

signals:
  void failed(const QString &error);

private:
  void onAddedToStage_EH();
  void onProgress_EH(qint64 received, qint64 total);
  void extractData_EH();
  void Input_EH(const QString &error);

  QString m_address;
  QString m_requested;
  QString m_label;
  QString m_type;
  std::optional<QDomDocument> m_data;
  QPointer<platform::HttpReply> m_reply;
  bool m_started = false;
};

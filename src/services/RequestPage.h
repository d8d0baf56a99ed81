#pragma once

#include "platform/DisplayObject.h"

#include <QDomDocument>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>
#include <utility>

namespace platform {
class HttpReply;
}

// Posts form variables to an address, 1000 ms after it is added to the tree,
// and sends its completion event (by = itself) with the reply document as
// data (QVariant of QDomDocument), or with no data (invalid QVariant) when
// the request failed or the body is not well-formed. An empty body is an
// empty document. No completion type: nothing is sent.
class RequestPage : public platform::DisplayObject {
  Q_OBJECT
public:
  using FormVariables = QList<std::pair<QString, QString>>;
  static constexpr int SEND_DELAY_MS = 1000;

  RequestPage(const QString &address, const FormVariables &variables,
              const QString &label = QStringLiteral("Loading.."), const QString &completionType = QString(),
              platform::DisplayObject *parent = nullptr);
  ~RequestPage() override;

  QString address() const { return m_address; }
  FormVariables variables() const { return m_variables; }
  QString label() const { return m_label; }
  QString completionType() const { return m_type; }
  // The reply document once in; none before or after a failure.
  std::optional<QDomDocument> Data() const { return m_data; }

private:
  void onAddedToStage_EH();
  void send();
  void onReply_EH();
  void complete();

  QString m_address;
  FormVariables m_variables;
  QString m_label;
  QString m_type;
  std::optional<QDomDocument> m_data;
  QPointer<platform::HttpReply> m_reply;
  bool m_started = false;
};

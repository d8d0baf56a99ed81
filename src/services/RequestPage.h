#pragma once

#include "DocumentRequest.h"

#include <QList>

#include <utility>

// Posts form variables to an address, 1000 ms after it is added to the tree,
// and sends its completion event (see DocumentRequest) with the reply
// document, or with no data when the request failed or the body is not
// well-formed. An empty body is an empty document. No completion type:
// nothing is sent.
class RequestPage : public DocumentRequest {
  Q_OBJECT
public:
  using FormVariables = QList<std::pair<QString, QString>>;
  static constexpr int SEND_DELAY_MS = 1000;

  RequestPage(const QString &address, const FormVariables &variables,
              const QString &label = QStringLiteral("Loading.."), const QString &completionType = QString(),
              platform::DisplayObject *parent = nullptr);
  ~RequestPage() override;

  FormVariables variables() const { return m_variables; }

private:
  void begin() override;
  void onReply(platform::HttpReply *reply) override;

  FormVariables m_variables;
};

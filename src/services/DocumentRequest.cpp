#include "DocumentRequest.h"

#include "XmlDocument.h"

#include "shell/Events.h"

#include "platform/Http.h"

DocumentRequest::DocumentRequest(const QString &name, const QString &address, const QString &label,
                                 const QString &completionType, platform::DisplayObject *parent) :
    PlacedRequest(name, parent),
    m_address(address), m_label(label), m_type(completionType) {}

DocumentRequest::~DocumentRequest() = default;

void DocumentRequest::watch(platform::HttpReply *reply) {
  m_reply = reply;
  connect(reply, &platform::HttpReply::finished, this, [this, reply] {
    if (m_reply == reply)
      m_reply = nullptr;
    reply->deleteLater();
    onReply(reply);
  });
}

bool DocumentRequest::take(platform::HttpReply *reply, QString *error) {
  m_data.reset();
  if (!reply->ok()) {
    *error = reply->errorString();
    return false;
  }
  m_data = xmldoc::parse(reply->body(), error);
  if (m_data && m_kind && !m_kind->accepts(*m_data, error))
    m_data.reset();
  return m_data.has_value();
}

void DocumentRequest::complete() {
  if (m_type.isEmpty())
    return;
  QVariant data = m_data ? QVariant::fromValue(*m_data) : QVariant();
  Events::dispatch(this, UIEvent(m_type, this, data));
}

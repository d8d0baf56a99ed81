#pragma once

#include "DocumentKind.h"
#include "PlacedRequest.h"

#include <QDomDocument>
#include <QPointer>
#include <QString>

#include <optional>

namespace platform {
class HttpReply;
}

// What the document requests share (ReadXml, RequestPage): they start once
// when added to the tree, fetch one XML document with the document size cap,
// hold it as Data() and send their completion event (by = the request, data
// = the document as a QVariant of QDomDocument, or no data) when a
// completion type was given. With expect(), a reply that is not a document
// of that kind (an empty one included) fails like one that does not parse.
class DocumentRequest : public PlacedRequest {
  Q_OBJECT
public:
  ~DocumentRequest() override;

  QString address() const { return m_address; }
  QString label() const { return m_label; }
  QString completionType() const { return m_type; }
  // The reply document once in; none before or after a failure.
  std::optional<QDomDocument> Data() const { return m_data; }
  // The kind of document a reply must be to count; set before it starts.
  void expect(const DocumentKind &kind) { m_kind = &kind; }

protected:
  DocumentRequest(const QString &name, const QString &address, const QString &label, const QString &completionType,
                  platform::DisplayObject *parent);

  // Called with the finished reply; it is deleted later by the base.
  virtual void onReply(platform::HttpReply *reply) = 0;

  // Watches a transfer until it finishes; one at a time.
  void watch(platform::HttpReply *reply);
  bool inFlight() const { return !m_reply.isNull(); }
  // Parses a good reply's body into Data(); false, with the reason, when the
  // reply failed, its body is not a well-formed document or not of the
  // expected kind.
  bool take(platform::HttpReply *reply, QString *error);
  // The completion event with Data(), or with no data; nothing without a type.
  void complete();

private:
  QString m_address;
  QString m_label;
  QString m_type;
  std::optional<QDomDocument> m_data;
  const DocumentKind *m_kind = nullptr;
  QPointer<platform::HttpReply> m_reply;
};

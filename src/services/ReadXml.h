#pragma once

#include "DocumentRequest.h"

// Reads an XML document by GET when added to the tree (the address plus
// "?rnd=" and a fresh random number), shows its progress on the loading
// overlay and sends its completion event (see DocumentRequest). On a network
// error or a body that is not well-formed it writes "ReadXml::Input_EH::" and
// the error on the overlay and sends no event; the failed() signal tells an
// owner, and with offerRetryOnFailure() the overlay's Retry button reads
// again.
class ReadXml : public DocumentRequest {
  Q_OBJECT
public:
  ReadXml(const QString &address, const QString &label = QStringLiteral("Loading.."),
          const QString &completionType = QString(), platform::DisplayObject *parent = nullptr);
  ~ReadXml() override;

  // The address as requested, with the fresh random number; empty before.
  QString requestedAddress() const { return m_requested; }

  // After a failure the loading overlay offers Retry, which reads again.
  void offerRetryOnFailure() { m_offerRetry = true; }
  // Reads again, with a fresh random number, unless a read is in flight.
  void retry();

signals:
  void failed(const QString &error);

private:
  void begin() override { request(); }
  void request();
  void onReply(platform::HttpReply *reply) override;
  void onProgress_EH(qint64 received, qint64 total);
  void Input_EH(const QString &error);

  QString m_requested;
  bool m_offerRetry = false;
};

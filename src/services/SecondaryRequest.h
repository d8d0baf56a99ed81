#pragma once

#include "DocumentRequest.h"
#include "StoredDocument.h"

#include <QDomDocument>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class InternetConnection;
class UIEvent;

// The transfer of the secondary requests: posts its form variables as soon
// as it is placed (no delay) and reports the received part in whole percent
// (0 while the size is not announced); then its completion event, as every
// document request sends it, with the document or with no data.
class FormPost : public DocumentRequest {
  Q_OBJECT
public:
  using FormVariables = QList<std::pair<QString, QString>>;

  // owner: "Class::" of the request it serves, for its diagnostic lines.
  FormPost(const QString &address, const FormVariables &variables, const QString &owner,
           platform::DisplayObject *parent = nullptr);

signals:
  void progress(int percent);

private:
  void begin() override;
  void onReply(platform::HttpReply *reply) override;

  FormVariables m_variables;
  QString m_owner;
};

// What the tide, written-reports and animation requests share: a probe run
// in the application root, and one FormPost whose reply ends as a parsed
// document or none (network error, or a body that does not parse).
//
// Ownership: the probe lies in the application root and the post in the
// chart screen's root container while they run; this object removes both.
class SecondaryRequest : public QObject {
  Q_OBJECT
public:
  using FormVariables = QList<std::pair<QString, QString>>;

  explicit SecondaryRequest(QObject *parent = nullptr);
  ~SecondaryRequest() override;

  // Whether a probe or a post is still running.
  bool isBusy() const;

  // Where the probes wait (the application root) and where the posts wait
  // (the chart screen's root container, or the application root without one).
  static platform::DisplayObject *appRoot();
  static platform::DisplayObject *chartRoot();

protected:
  // Runs a connectivity probe; next() is called on its report, whatever it says.
  void probe(std::function<void()> next);
  // With a kind, a reply that is not of that kind ends as none.
  void post(const QString &address, const FormVariables &variables, std::function<void(int)> progress,
            std::function<void(std::optional<QDomDocument>)> done, const DocumentKind *kind = nullptr);
  // "Class::" for diagnostic lines.
  virtual QString logName() const = 0;

private:
  QPointer<InternetConnection> m_probe;
  std::function<void()> m_afterProbe;
  QPointer<FormPost> m_post;
};

// A region document fetched after each chart load (tides, written reports):
// probe, then offline the stored copy, online a post of `regionid` with the
// layer loading bar, the reply stored in the region folder before use (the
// lifecycle of every stored document, StoredDocument).
// loaded() tells the document's reader that MapXml is settled: online after
// a good reply, offline always (MapXml may then be none). A failed or
// unreadable reply, or one that is not the document asked for, hides the
// bar, stores nothing and sends nothing.
class RegionDocumentRequest : public SecondaryRequest {
  Q_OBJECT
public:
  explicit RegionDocumentRequest(QObject *parent = nullptr);

  void sendRequest();

  std::optional<QDomDocument> MapXml;

signals:
  void loaded();

protected:
  virtual QString address() const = 0;
  virtual QString storeFileName() const = 0;
  virtual QString barLabel() const = 0;
  virtual const DocumentKind &documentKind() const = 0;

private:
  QString storeName() const;
  // In the region's folder of the store, whose name follows the region.
  StoredDocument stored() const;
  void afterProbe();
  void onReply(std::optional<QDomDocument> document);
};

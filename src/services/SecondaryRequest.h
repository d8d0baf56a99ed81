#pragma once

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

namespace platform {
class HttpReply;
}

// What the tide, written-reports and animation requests share: a probe run
// in the application root, and one form post whose progress is reported in
// whole percent (0 while the size is not announced) and whose reply ends as
// a parsed document or none (network error, or a body that does not parse).
//
// Ownership: the probe lies in the application root while it runs; the
// reply belongs to this object.
class SecondaryRequest : public QObject {
  Q_OBJECT
public:
  using FormVariables = QList<std::pair<QString, QString>>;

  explicit SecondaryRequest(QObject *parent = nullptr);
  ~SecondaryRequest() override;

  // Whether a probe or a post is still running.
  bool isBusy() const;

protected:
  // Runs a connectivity probe; next() is called on its report, whatever it says.
  void probe(std::function<void()> next);
  void post(const QString &address, const FormVariables &variables, std::function<void(int)> progress,
            std::function<void(std::optional<QDomDocument>)> done);
  // "Class::" for diagnostic lines.
  virtual QString logName() const = 0;

private:
  void onInternetStatus_EH(const UIEvent &event);

  QPointer<InternetConnection> m_probe;
  std::function<void()> m_afterProbe;
  QPointer<platform::HttpReply> m_reply;
};

// A region document fetched after each chart load (tides, written reports):
// probe, then offline the stored copy, online a post of `regionid` with the
// layer loading bar, the reply stored in the region folder before use.
// loaded() tells the document's reader that MapXml is settled: online after
// a good reply, offline always (MapXml may then be none). A failed or
// unreadable reply hides the bar, stores nothing and sends nothing.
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

private:
  QString storeName() const;
  void afterProbe();
  void onReply(std::optional<QDomDocument> document);
};

#pragma once

#include <QDomDocument>
#include <QObject>
#include <QPointer>

#include <optional>

class RequestPage;
class UIEvent;

// The help document: online through a RequestPage in the chart screen's
// root container (it leaves 1000 ms later), offline from the region folder.
// Either way, and whatever the outcome, it ends by calling loadMap() of the
// map-data request, so it fits as a step between the accepted map document
// and the chart.
//
// Ownership: whoever makes it; the RequestPage lies in the chart screen's
// root container while it runs.
class HelpRequest : public QObject {
  Q_OBJECT
public:
  static inline const QString REQUEST_LABEL = QStringLiteral("Sending Help Request");

  explicit HelpRequest(QObject *parent = nullptr);
  ~HelpRequest() override;

  void sendRequest();
  // The same document for the help overlay alone: ends with helpLoaded()
  // instead of going on to the map.
  void fetch();
  // The report panel's help entry: the help overlay shows MapXml (made, or
  // redrawn when it exists, by whoever listens).
  void loadHelp();

  std::optional<QDomDocument> MapXml;

signals:
  void helpOverlayRequested();
  void helpLoaded();
  // The step of the map-data request is done: the map is to be loaded.
  void mapStepDone();

private:
  void request();
  void onXmlLoaded_EH(const UIEvent &event);
  void finish();
  QString storeName() const;

  QPointer<RequestPage> m_request;
  bool m_toMap = true;
};

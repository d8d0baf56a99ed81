#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QObject>
#include <QPointer>

class AlertBox;
class InternetConnection;
class RequestPage;
class UIEvent;
namespace preloader {
class Loading;
}

// The region map-data request: fetches (online) or reads (offline) the
// chosen region's document, checks it, stores it, and hands its sections to
// whoever draws them through the signals below. A missing section is handed
// as a null element.
//
// Ownership: the start-up chain makes one per run as a child of its
// session object. The probe lies in the application root and the request in
// the chart screen's root container while they run; the alert box lies on
// the screen root until its Ok.
class MapRequest : public QObject {
  Q_OBJECT
public:
  static inline const QString NO_DATA_TEXT = QStringLiteral("Sorry, No offline data available for selected region!");
  static constexpr int HIDE_LOADING_DELAY_MS = 1000;

  explicit MapRequest(QObject *parent = nullptr);
  ~MapRequest() override;

  void sendRequest();
  void loadMap();
  void loadHotByteLocation();
  void loadBuoysLocation();
  void loadSSTAndCHLLayers();
  void loadBathymetryLocation();

  // The document of the last sendRequest(): the accepted one, or an empty
  // one after a failed request or when offline without a stored copy.
  QDomDocument MapXml;
  // Whether MapXml is a document that was accepted (and handed on).
  bool hasMapXml() const { return m_accepted; }

  AlertBox *alertBox() const;

  // The store names of every image a document lists: each chart layer's base
  // image and each dated image of the four dated sections.
  static QStringList storedImageNames(const QDomDocument &document);
  // Every image a document gives an address for, with the store name its
  // loader keeps it under (the dated ones as the date menu names them).
  struct ImageFile {
    QString storeName;
    QString address;
  };
  static QList<ImageFile> imageFiles(const QDomDocument &document);
  // Family code and section of each dated layer, in the order they are handed.
  static QList<std::pair<QString, QString>> datedSections();

  // Online, after an accepted document: once the store's pending writes
  // have landed, removes the region's images that neither the document nor
  // the region's stored copy (newer, once the sea download has stored the
  // service's latest) lists; the ones the replaced stored copy listed stay as
  // well until every image the new document gives an address for is in the
  // store. Called when the chart's images are in and when the date copy pass
  // has run.
  void sweepImages();

signals:
  void configureMapArea();
  void hotBytesData(const QDomElement &section);
  void buoysData(const QDomElement &section);
  void dateLayersData(const QString &family, const QDomElement &section);
  void startOfflineStorage();
  void bathymetryData(const QDomElement &section);
  // The alert's Ok: the region chooser comes back without its back button.
  void showRegionAgain();

private:
  void onInternetStatus_EH();
  void onXmlLoaded_EH(const UIEvent &event);
  void check();
  void showAlert();
  void onOkClick_TEH();
  QDomElement section(const QString &name) const;

  QPointer<InternetConnection> m_probe;
  QPointer<RequestPage> m_request;
  QPointer<AlertBox> m_alert;
  // The loading overlay current when the request was sent, and the one a
  // failed request leaves to be hidden.
  QPointer<preloader::Loading> m_overlay;
  QPointer<preloader::Loading> m_failedOverlay;
  bool m_accepted = false;
  // What the stored copy that the accepted document replaced listed.
  QStringList m_previousImages;
};

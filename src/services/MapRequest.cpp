#include "MapRequest.h"

#include "ImageUrlLoader.h"
#include "InternetConnection.h"
#include "ManageFile.h"
#include "Paths.h"
#include "RequestPage.h"

#include "widgets/AlertBox.h"

#include "shell/DebugWindow.h"
#include "shell/Events.h"
#include "shell/FlashVariable.h"
#include "shell/Global.h"
#include "shell/PreloaderLoading.h"

#include "platform/Clock.h"

#include <algorithm>

using platform::DisplayObject;

namespace {
DisplayObject *appRoot() { return Global::main ? Global::main->appRoot() : Global::stage.data(); }

// The chart screen's root container, where the request waits.
DisplayObject *chartRoot() {
  DisplayObject *root = appRoot();
  if (!root)
    return nullptr;
  DisplayObject *background = root->childByName(QStringLiteral("BackGroundUI"));
  return background ? background : root;
}

// Family code and section of each dated layer, in the order they are handed.
const std::pair<QString, QString> DATED_SECTIONS[] = {{QStringLiteral("SST"), QStringLiteral("sstlayers")},
                                                      {QStringLiteral("CHL"), QStringLiteral("chllayers")},
                                                      {QStringLiteral("CFSST"), QStringLiteral("cfsstimage")},
                                                      {QStringLiteral("BiteZone"), QStringLiteral("bitezone")}};

QString storeName() { return ManageFile::regionFolder() + u'/' + Paths::OFFLINE_MAP_REQUEST_FILENAME; }

// One image a document lists: its store name in each spelling a writer may
// use, and whether the document gives an address to fetch it from.
struct ListedImage {
  QStringList names;
  bool fetched = false;
};

QList<ListedImage> listedImages(const QDomDocument &document) {
  QList<ListedImage> listed;
  QDomElement root = document.documentElement();
  QDomElement layers = root.firstChildElement(QStringLiteral("map")).firstChildElement(QStringLiteral("layers"));
  for (QDomElement e = layers.firstChildElement(QStringLiteral("layer")); !e.isNull();
       e = e.nextSiblingElement(QStringLiteral("layer")))
    listed.append(
        {{ImageUrlLoader::baseImageName(e.attribute(QStringLiteral("id")), e.attribute(QStringLiteral("name")))},
         !e.text().trimmed().isEmpty()});
  const QString images = ManageFile::regionFolder() + u"/images/";
  for (const auto &[family, name] : DATED_SECTIONS) {
    QDomElement dates = root.firstChildElement(name);
    for (QDomElement e = dates.firstChildElement(QStringLiteral("date")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("date"))) {
      QString file = u"L_" + family + e.attribute(QStringLiteral("id")) + u".png";
      // Both spellings a writer may use: as given, or made safe first.
      listed.append({{images + file, images + ManageFile::safeName(file)},
                     !e.attribute(QStringLiteral("path")).trimmed().isEmpty()});
    }
  }
  return listed;
}
} // namespace

MapRequest::MapRequest(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("MapRequest")); }

MapRequest::~MapRequest() {
  if (m_probe)
    m_probe->removeFromParentAndDelete();
  if (m_request)
    m_request->removeFromParentAndDelete();
  if (m_alert)
    m_alert->removeFromParentAndDelete();
}

AlertBox *MapRequest::alertBox() const { return m_alert.data(); }

void MapRequest::sendRequest() {
  m_accepted = false;
  // A failed request's overlay that a newer one has replaced would stay in
  // the tree, hidden, for good.
  if (m_failedOverlay && m_failedOverlay != preloader::Loading::inst)
    m_failedOverlay->removeFromParentAndDelete();
  m_failedOverlay = nullptr;
  m_overlay = preloader::Loading::inst;
  InternetConnection::start(m_probe, appRoot(), this, [this](bool) { onInternetStatus_EH(); });
}

void MapRequest::onInternetStatus_EH() {
  // The result is not used: the mode chosen at start-up decides.
  if (Global::OfflineMode) {
    std::optional<QDomDocument> stored = ManageFile::inst ? ManageFile::inst->readXmlFile(storeName()) : std::nullopt;
    MapXml = stored.value_or(QDomDocument());
    check();
    return;
  }
  preloader::Loading::message(QStringLiteral("Loading map data.."));
  QString regionId = FlashVariable::inst ? FlashVariable::inst->regionId : FlashVariable::DEFAULT_REGION_ID;
  if (m_request)
    m_request->removeFromParentAndDelete();
  m_request = new RequestPage(Paths::MAPDATA_REQUEST_PAGE(), {{QStringLiteral("regionid"), regionId}},
                              QStringLiteral("Sending Map Request"), UIEvent::XML_LOADED);
  m_request->expect(DocumentKind::mapData());
  Events::listen(m_request, UIEvent::XML_LOADED, this, [this](const UIEvent &e) { onXmlLoaded_EH(e); });
  if (DisplayObject *root = chartRoot())
    root->addChild(m_request);
}

void MapRequest::onXmlLoaded_EH(const UIEvent &event) {
  // A failed request gives an empty document.
  MapXml = event.data().isValid() ? event.data().value<QDomDocument>() : QDomDocument();
  if (m_request) {
    m_request->removeFromParent();
    m_request->deleteLater();
    m_request = nullptr;
  }
  check();
}

void MapRequest::check() {
  // The request has already refused a reply of another kind; a stored copy
  // goes through the same check.
  QString why;
  m_accepted = DocumentKind::mapData().accepts(MapXml, &why);
  if (!m_accepted) {
    if (!MapXml.documentElement().isNull())
      DebugWindow::write(u"\nMapRequest::check::" + why);
    showAlert();
    return;
  }
  m_previousImages.clear();
  if (!Global::OfflineMode && ManageFile::inst) {
    if (std::optional<QDomDocument> replaced = ManageFile::inst->readXmlFile(storeName()))
      m_previousImages = storedImageNames(*replaced);
    ManageFile::inst->saveXMLFile(storeName(), MapXml);
  }
  loadMap();
}

void MapRequest::showAlert() {
  if (m_alert)
    m_alert->removeFromParentAndDelete();
  m_alert = new AlertBox;
  m_alert->setMessage(NO_DATA_TEXT);
  m_alert->tellOk();
  m_alert->placeOnScreen();
  m_alert->grow();
  connect(m_alert, &AlertBox::okTapped, this, &MapRequest::onOkClick_TEH);
}

void MapRequest::onOkClick_TEH() {
  if (m_alert)
    m_alert->removeFromParentAndDelete();
  m_alert = nullptr;
  emit showRegionAgain();
  // Only the overlay this request showed: a region confirmed within the
  // second has an overlay of its own.
  m_failedOverlay = m_overlay;
  platform::Clock::delay(HIDE_LOADING_DELAY_MS, this, [this] {
    if (!m_failedOverlay)
      return;
    if (m_failedOverlay == preloader::Loading::inst) {
      m_failedOverlay->hide();
      return;
    }
    m_failedOverlay->removeFromParentAndDelete();
    m_failedOverlay = nullptr;
  });
}

QDomElement MapRequest::section(const QString &name) const { return MapXml.documentElement().firstChildElement(name); }

void MapRequest::loadMap() {
  preloader::Loading::message(QStringLiteral("Loading map data.."));
  emit configureMapArea();
}

void MapRequest::loadHotByteLocation() {
  preloader::Loading::message(QStringLiteral("Loading hotbyte data.."));
  emit hotBytesData(section(QStringLiteral("hotbytes")));
}

void MapRequest::loadBuoysLocation() {
  preloader::Loading::message(QStringLiteral("Loading buoys data.."));
  emit buoysData(section(QStringLiteral("buoys")));
}

void MapRequest::loadSSTAndCHLLayers() {
  for (const auto &[family, name] : DATED_SECTIONS)
    emit dateLayersData(family, section(name));
  if (!Global::OfflineMode) {
    // The chart's images are in: only now do images the document no longer
    // lists leave the store.
    sweepImages();
    emit startOfflineStorage();
  }
}

QStringList MapRequest::storedImageNames(const QDomDocument &document) {
  QStringList names;
  for (const ListedImage &image : listedImages(document))
    names << image.names;
  return names;
}

QList<std::pair<QString, QString>> MapRequest::datedSections() {
  return {std::begin(DATED_SECTIONS), std::end(DATED_SECTIONS)};
}

QList<MapRequest::ImageFile> MapRequest::imageFiles(const QDomDocument &document) {
  QList<ImageFile> files;
  QDomElement root = document.documentElement();
  QDomElement layers = root.firstChildElement(QStringLiteral("map")).firstChildElement(QStringLiteral("layers"));
  for (QDomElement e = layers.firstChildElement(QStringLiteral("layer")); !e.isNull();
       e = e.nextSiblingElement(QStringLiteral("layer")))
    if (QString address = e.text().trimmed(); !address.isEmpty())
      files.append(
          {ImageUrlLoader::baseImageName(e.attribute(QStringLiteral("id")), e.attribute(QStringLiteral("name"))),
           Paths::MAP_IMAGES() + address});
  const QString images = ManageFile::regionFolder() + u"/images/";
  for (const auto &[family, name] : DATED_SECTIONS) {
    QDomElement dates = root.firstChildElement(name);
    for (QDomElement e = dates.firstChildElement(QStringLiteral("date")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("date")))
      if (QString path = e.attribute(QStringLiteral("path")).trimmed(); !path.isEmpty())
        files.append({images + ManageFile::safeName(u"L_" + family + e.attribute(QStringLiteral("id")) + u".png"),
                      Paths::MAP_IMAGES() + path});
  }
  return files;
}

void MapRequest::sweepImages() {
  if (Global::OfflineMode || !m_accepted || !ManageFile::inst)
    return;
  ManageFile::afterWrites(this, [this] {
    if (!ManageFile::inst || !m_accepted || Global::OfflineMode)
      return;
    QStringList keep;
    bool allIn = true;
    for (const ListedImage &image : listedImages(MapXml)) {
      keep << image.names;
      if (image.fetched && std::none_of(image.names.cbegin(), image.names.cend(),
                                        [](const QString &n) { return ManageFile::inst->IsFileExist(n); }))
        allIn = false;
    }
    if (!allIn)
      keep << m_previousImages;
    // The stored copy may be newer than the loaded chart's (the sea download
    // stores the service's latest and fetches what it lists): its images stay.
    if (std::optional<QDomDocument> stored = ManageFile::inst->readXmlFile(storeName()))
      keep << storedImageNames(*stored);
    ManageFile::inst->removeImagesExcept(keep);
  });
}

void MapRequest::loadBathymetryLocation() {
  preloader::Loading::message(QStringLiteral("Loading batymetry data.."));
  emit bathymetryData(section(QStringLiteral("bathymetry")));
}

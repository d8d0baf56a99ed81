#include "DatedLayers.h"

#include "DateMenu.h"
#include "RightMenu.h"
#include "Temperature.h"
#include "TopHeader.h"

#include "chart/LatLangLabel.h"
#include "chart/ManageLayer.h"
#include "chart/MapArea.h"
#include "chart/MapAreaVO.h"
#include "services/MapRequest.h"

void DatedLayers::wire(MapArea *map) {
  if (!map)
    return;
  // The readout outlives the screen; each connection ends with the canvas.
  if (Temperature *t = Temperature::inst) {
    QObject::connect(map, &MapArea::sstRange, t, &Temperature::setSSTTempLine);
    QObject::connect(map, &MapArea::cfsstRange, t, &Temperature::setCFSSTTempLine);
    QObject::connect(map, &MapArea::sampledLayer, t, &Temperature::pictureChanged);
    QObject::connect(map, &MapArea::initTemperature, t, &Temperature::init);
  }
  if (ManageLayer::inst && TopHeader::inst)
    QObject::connect(ManageLayer::inst, &ManageLayer::displayLegend, TopHeader::inst, &TopHeader::displayLegend);
  QObject::connect(map, &MapArea::completed, map, [] {
    if (LatLangLabel::inst && Temperature::inst)
      QObject::connect(LatLangLabel::inst, &LatLangLabel::temperatureLookup, Temperature::inst,
                       &Temperature::findTemprature, Qt::UniqueConnection);
    // The screen's stacking table has raised the menu; within it the SST
    // panel comes to the front.
    if (DateMenu::inst)
      if (platform::DisplayObject *sst = DateMenu::inst->panel(DateMenu::PANELS.first()))
        DateMenu::inst->raiseToTop(sst);
    // The end of every load makes SST the active satellite layer (a chart
    // without one keeps its drawer closed).
    if (TopHeader::inst && ManageLayer::inst && ManageLayer::inst->getLayerByName(QStringLiteral("sstlayer")))
      TopHeader::inst->displayLegend(QStringLiteral("sstlayer"), true);
  });
  if (DateMenu::inst && RightMenu::inst)
    QObject::connect(DateMenu::inst, &DateMenu::storageProgress, RightMenu::inst, [](int done, int total) {
      if (RightMenu::inst && DateMenu::inst)
        RightMenu::inst->showStorageProgress(done, total, DateMenu::inst->storing());
    });
  if (!MapRequest::inst || !DateMenu::inst)
    return;
  QObject::connect(MapRequest::inst, &MapRequest::dateLayersData, DateMenu::inst,
                   [](const QString &family, const QDomElement &section) {
                     DateMenu::inst->Data = section;
                     DateMenu::inst->bind(family);
                   });
  QObject::connect(MapRequest::inst, &MapRequest::startOfflineStorage, DateMenu::inst, &DateMenu::startOfflineStorage);
  // A pass that has run through may let the images of the replaced document go.
  QObject::connect(DateMenu::inst, &DateMenu::storageProgress, MapRequest::inst, [](int done, int total) {
    if (done == total && DateMenu::inst && !DateMenu::inst->storing() && MapRequest::inst)
      MapRequest::inst->sweepImages();
  });
}

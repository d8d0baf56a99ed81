#include "DatedLayers.h"

#include "DateMenu.h"
#include "RightMenu.h"
#include "Temperature.h"
#include "TopHeader.h"

#include "chart/LatLangLabel.h"
#include "chart/ManageLayer.h"
#include "chart/MapArea.h"
#include "chart/MapAreaVO.h"

void DatedLayers::wire(const Parts &p) {
  MapArea &map = p.map;
  Temperature &t = p.legend;
  // The readout outlives the screen; each connection ends with the canvas.
  t.attach(map, p.header, p.readout);
  QObject::connect(&map, &MapArea::sstRange, &t, &Temperature::setSSTTempLine);
  QObject::connect(&map, &MapArea::cfsstRange, &t, &Temperature::setCFSSTTempLine);
  QObject::connect(&map, &MapArea::sampledLayer, &t, &Temperature::pictureChanged);
  QObject::connect(&map, &MapArea::initTemperature, &t, &Temperature::init);
  // The layer manager lives for the session: the connection ends with the header.
  QObject::connect(&p.layers, &ManageLayer::displayLegend, &p.header, &TopHeader::displayLegend);
  QObject::connect(&map, &MapArea::completed, &p.header,
                   [&map, &t, &header = p.header, &dates = p.dates, &layers = p.layers] {
                     // A chart without a grid layer has no navigation.
                     if (LatLangLabel *navigation = map.navigation())
                       QObject::connect(navigation, &LatLangLabel::temperatureLookup, &t, &Temperature::findTemprature,
                                        Qt::UniqueConnection);
                     // The screen's stacking table has raised the menu; within it
                     // the SST panel comes to the front.
                     if (platform::DisplayObject *sst = dates.panel(DateMenu::PANELS.first()))
                       dates.raiseToTop(sst);
                     // The end of every load makes SST the active satellite layer
                     // (a chart without one keeps its drawer closed).
                     if (layers.getLayerByName(QStringLiteral("sstlayer")))
                       header.displayLegend(QStringLiteral("sstlayer"), true);
                   });
  QObject::connect(&p.dates, &DateMenu::storageProgress, &p.menu,
                   [&menu = p.menu, &dates = p.dates](int done, int total) {
                     menu.showStorageProgress(done, total, dates.storing());
                   });
}

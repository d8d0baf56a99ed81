#pragma once

#include <QObject>
#include <QPointer>

class MapArea;
class MapAreaVO;

// Shows and hides a chart layer by its name, on the canvas of the moment.
//
// Ownership: one instance per run, a child of the start-up chain's session
// object, handed to each chart screen's canvas. Each chart screen's canvas attaches itself when it is made
// and goes before the session; between two screens there is no canvas, and
// no layer to find.
class ManageLayer : public QObject {
  Q_OBJECT
public:
  explicit ManageLayer(QObject *parent = nullptr) : QObject(parent) {}

  void init() {}
  void attach(MapArea &map);
  MapAreaVO *getLayerByName(const QString &name) const;
  void showHideLayers(const QString &name, bool show);
  void changeGridColor(const QString &name, bool selected);

signals:
  // For the legend header: a layer was switched.
  void displayLegend(const QString &name, bool show);

private:
  QPointer<MapArea> m_map;
};

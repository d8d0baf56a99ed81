#pragma once

#include <QObject>
#include <QPointer>

class MapAreaVO;

// Shows and hides a chart layer by its name.
//
// Ownership: one instance per run (inst), a child of the start-up chain's
// session object; it works on the current canvas (MapArea::inst).
class ManageLayer : public QObject {
  Q_OBJECT
public:
  static inline QPointer<ManageLayer> inst;

  explicit ManageLayer(QObject *parent = nullptr) : QObject(parent) {}

  void init() {}
  MapAreaVO *getLayerByName(const QString &name) const;
  void showHideLayers(const QString &name, bool show);
  void changeGridColor(const QString &name, bool selected);

signals:
  // For the legend header: a layer was switched.
  void displayLegend(const QString &name, bool show);
};

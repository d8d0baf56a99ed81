#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>

namespace platform {
class Timer;
}

// The zoom control: plus and minus buttons and the pinch levels. A zoom
// step shows one scaled snapshot of the chart at once; 1000 ms after the
// last step the chart container itself takes the new scale and everything
// that follows the chart is redrawn.
//
// Ownership: one per chart screen (inst), in the chart screen root. The
// snapshot holder lives in the canvas's MainAreaBMP while a zoom runs.
class ZoomMap : public platform::DisplayObject {
  Q_OBJECT
public:
  static inline QPointer<ZoomMap> inst;
  static constexpr int COMMIT_MS = 1000;
  static constexpr qreal MAX_LEVEL = 9;

  explicit ZoomMap(platform::DisplayObject *parent = nullptr);

  qreal Zoom() const { return m_level; }
  qreal zoomStep() const { return m_step; }
  qreal ResizeMap(qreal level);
  void ShowActualMap();
  void configureZoomStep() { m_step = 1; }
  void setHighestDepth();
  platform::DisplayObject *BMPArea() const { return m_holder; }
  bool commitPending() const;

  void plus();
  void minus();

private:
  void onAddedToStage();
  void zoomPercent();
  void redrawMap();
  void releaseSnapshot();
  static qint64 memoryKb();

  qreal m_level = 0;
  qreal m_step = 0.1;
  bool m_attached = false;
  platform::DisplayObject *m_plus = nullptr;
  platform::DisplayObject *m_minus = nullptr;
  platform::Timer *m_commit = nullptr;
  QPointer<platform::DisplayObject> m_holder;
};

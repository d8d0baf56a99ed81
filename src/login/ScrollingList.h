#pragma once

#include "platform/DisplayObject.h"

#include <QDomElement>
#include <QList>

class QGraphicsProxyWidget;
class QListWidget;

// The region list: one row per region element (row height 45, the row's
// index the element's id as a number, its text the name) on the platform's
// list control, scrolled by touch (or mouse) with momentum and an elastic
// edge. A tap on a row sends "regionselected" with a record {id, name}.
// Touches come through the display tree's pointer signals, so the list runs
// on the same clock as everything else.
//
// Ownership: the region chooser owns it (display child); the list control
// belongs to its proxy, a child item of this object.
class ScrollingList : public platform::DisplayObject {
  Q_OBJECT
public:
  static constexpr int ROW_HEIGHT = 45;
  static constexpr int HEADER_HEIGHT = 45;

  explicit ScrollingList(const QList<QDomElement> &regions, platform::DisplayObject *parent = nullptr);
  ~ScrollingList() override;

  QListWidget *listControl() const { return m_list; }
  int rowCount() const;
  QString rowText(int row) const;
  qlonglong rowIndex(int row) const;
  // The top of the visible part of the rows, in pixels; beyond the ends
  // while the elastic edge is pulled.
  qreal scrollPosition() const { return m_offset; }
  qreal maxScrollPosition() const;
  bool isMoving() const { return m_animating; }

private:
  struct Sample {
    qint64 time;
    qreal y;
  };
  void onAddedToStage_EH();
  void createControl();
  void resizeToScreen();
  void onPress_TEH(const platform::PointerEvent &event);
  void onMove_TEH(const platform::PointerEvent &event);
  void onRelease_TEH(const platform::PointerEvent &event);
  void onTap_TEH(const platform::PointerEvent &event);
  void startMomentum();
  void stopMomentum();
  void step();
  void apply();

  QList<QDomElement> m_regions;
  QListWidget *m_list = nullptr;
  QGraphicsProxyWidget *m_proxy = nullptr;
  bool m_built = false;
  qreal m_offset = 0;
  qreal m_velocity = 0; // pixels per ms, positive towards the end of the list
  int m_touchId = -2;   // none
  qreal m_pressY = 0;
  qreal m_pressOffset = 0;
  bool m_dragging = false;
  bool m_stoppedAFling = false;
  bool m_applying = false;
  bool m_animating = false;
  qint64 m_lastStep = 0;
  QList<Sample> m_samples;
  QMetaObject::Connection m_frame;
};

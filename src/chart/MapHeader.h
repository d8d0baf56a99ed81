#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>

class PointerPosition;
namespace platform {
class TextField;
}

// The bar above the chart window: the region's name, the back button to the
// region chooser, the follow button (the boat kept at the chart's centre),
// the pointer button that slides the readout (handed in; a panel of the
// same screen) and the (hidden) console button.
class MapHeader : public platform::DisplayObject {
  Q_OBJECT
public:
  explicit MapHeader(PointerPosition &pointer, platform::DisplayObject *parent = nullptr);
  // The pointer icon shows whether the readout is in view, however it came there.
  void setReadoutShown(bool shown);
  // The follow button's look: off, on, or dimmed while there is no fix.
  void setFollowLook(bool available, bool on);

  QString SelectedRegion() const;
  void setSelectedRegion(const QString &name);
  void setHighestDepth();

signals:
  // The back button: the region chooser is to be shown.
  void backRequested();
  // The follow button was tapped.
  void followTapped();

private:
  void onAddedToStage();

  PointerPosition &m_pointer;
  bool m_attached = false;
  platform::TextField *m_regionName = nullptr;
};

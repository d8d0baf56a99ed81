#pragma once

#include "platform/DisplayObject.h"

class ManageFile;
namespace platform {
class TextField;
}

// "Ready for sea: data of Sun, Jan 3" on the chart once the store holds a
// complete download of the region, online and offline alike.
//
// Ownership: one per chart screen, in the chart screen root; the store is
// handed in and outlives it.
class SeaBadge : public platform::DisplayObject {
  Q_OBJECT
public:
  static constexpr qreal X = 120;
  static constexpr qreal Y = 44;

  explicit SeaBadge(ManageFile *store, platform::DisplayObject *parent = nullptr);

  // Reads the store's record of the region again.
  void refresh();
  QString text() const;

private:
  ManageFile *m_store;
  platform::TextField *m_text = nullptr;
};

#pragma once

#include "TooltipCard.h"

class BuoysVO;

// The buoy card: name, description and history link, centred, with the
// toggle that puts the buoy into the buoy report or takes it out.
class TooltipBuoys : public TooltipCard {
  Q_OBJECT
public:
  // button: the buoy's hit area, whose parent is its record.
  TooltipBuoys(const Args &args, platform::DisplayObject *button);

  void showBuoysIcon(bool visible);
  bool isBuoysChecked() const;
  platform::DisplayObject *toggle() const { return m_toggle; }
  BuoysVO *record() const;

private:
  void onToggle_TEH();
  platform::DisplayObject *m_toggle = nullptr;
};

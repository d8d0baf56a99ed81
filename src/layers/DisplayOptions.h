#pragma once

#include "SlidingPanel.h"

class HoldToScroll;

// The layers panel: the chart's layer buttons in a clipped, hold-to-scroll
// list on a panel that slides up from below the screen. It slides away by
// itself 600 ms after any layer switch.
//
// Ownership: one per chart screen, in the chart screen root; the canvas adds
// the layer buttons to Container().
class DisplayOptions : public SlidingPanel {
  Q_OBJECT
public:
  static constexpr int HIDE_DELAY_MS = 600;
  static constexpr qreal CONTAINER_OFFSET = 5;

  explicit DisplayOptions(platform::DisplayObject *parent = nullptr);

  platform::DisplayObject *Container() const { return m_container; }
  HoldToScroll *scroller() const { return m_scroller; }

  void show();
  void hide();
  void hideWithDelay();
  void closePanel() override;
  void onHideOnTweenCompleted() { hideNow(); }
  void setHighestDepth();
  void removeAllReference();

signals:
  // The panel is asked to slide away (its close button, or by itself after
  // a layer switch), even while a slide runs: the right menu's button is
  // cleared.
  void closing();
  // "Get ready for sea" was tapped.
  void seaRequested();
  // "Catch log" was tapped.
  void catchLogRequested();

private:
  void onAttached();

  platform::DisplayObject *m_container = nullptr;
  platform::DisplayObject *m_window = nullptr;
  HoldToScroll *m_scroller = nullptr;
  bool m_attached = false;
};

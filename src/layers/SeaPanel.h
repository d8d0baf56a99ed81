#pragma once

#include "platform/DisplayObject.h"

class ReadyForSea;
namespace platform {
class TextField;
}

// "Get ready for sea": what the region needs offline and its size, a
// Download button, then the download's bar with files, bytes and time left,
// and the store's budget. Closing the panel leaves the download running.
//
// Ownership: one per chart screen, in the chart screen root; the download
// it shows is handed in and outlives it.
class SeaPanel : public platform::DisplayObject {
  Q_OBJECT
public:
  explicit SeaPanel(ReadyForSea &sea, platform::DisplayObject *parent = nullptr);

  // Shows the panel; looks up the region's needs unless a run is under way or done.
  void open();
  void close();

  platform::TextField *txtWhat() const { return m_what; }
  platform::TextField *txtProgress() const { return m_progress; }
  platform::TextField *txtBudget() const { return m_budget; }
  platform::DisplayObject *btnStart() const { return m_start; }
  platform::DisplayObject *btnClose() const { return m_close; }
  // The bar's share done, 0 to 1.
  qreal barShare() const;

  static QString megabytes(qint64 bytes);

private:
  platform::DisplayObject *button(const QString &name, void (SeaPanel::*tapped)());
  void onStart();
  void refresh();

  ReadyForSea &m_sea;
  platform::TextField *m_what = nullptr;
  platform::TextField *m_progress = nullptr;
  platform::TextField *m_budget = nullptr;
  platform::DisplayObject *m_fill = nullptr;
  platform::DisplayObject *m_start = nullptr;
  platform::DisplayObject *m_close = nullptr;
};

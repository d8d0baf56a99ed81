#pragma once

#include "SlidingPanel.h"

#include <QDomElement>
#include <QPointer>
#include <QStringList>

#include <array>

#include "DateList.h"
#include "DateVO.h"
class InternetConnection;
class MapArea;
class Temperature;
class UIEvent;
namespace common {
class Loading;
}
namespace platform {
class HttpReply;
class TextField;
} // namespace platform

// The date menu: one date list per layer family (SST, CHL, CFSST, BiteZone)
// in a panel that slides up from below the screen. A picked date replaces its
// family's layer image, from the service online and from the offline store
// otherwise. After an online load every listed date image is copied into the
// store in the background, one download at a time, so that all dates can be
// shown later without a connection.
//
// Ownership: one per chart screen, in the chart screen root; the lists
// are children of their family panels. The canvas, the layer loading bar and
// the readout are handed in and outlive it. The probe and the copy download
// belong to the menu and end with it, so leaving the chart screen stops the
// copy pass between two files (each file is written atomically).
class DateMenu : public SlidingPanel {
  Q_OBJECT
public:
  static inline const QStringList PANELS = {QStringLiteral("mcSSTDate"), QStringLiteral("mcCHLDate"),
                                            QStringLiteral("mcCFSSTDate"), QStringLiteral("mcBiteZoneDate")};

  // One dated layer family, in copy order.
  struct Family {
    const char *code;  // in loading messages and store names
    const char *layer; // the chart layer that shows it
    const char *panel; // the menu's date panel
  };
  static const std::array<Family, 4> FAMILIES;

  DateMenu(MapArea &map, Temperature &legend, common::Loading &loading, platform::DisplayObject *parent = nullptr);
  ~DateMenu() override;

  QDomElement Data;
  void bindSSTLayers() { bind(0); }
  void bindCHLLayers() { bind(1); }
  void bindCFSSTLayers() { bind(2); }
  void bindBiteZoneLayers() { bind(3); }
  // The bind of a family by its code ("SST", "CHL", "CFSST", "BiteZone").
  void bind(const QString &familyCode) {
    if (int i = familyIndex(familyCode); i >= 0)
      bind(i);
  }
  void startOfflineStorage();
  void show();
  void hide();
  void setHighestDepth();

  platform::DisplayObject *panel(const QString &name) const { return childByName(name); }
  platform::DisplayObject *notice() const { return m_notice; }
  DateList *list(const QString &familyCode) const;
  DateVO *selectedDate() const { return m_selectedDate; }
  // The date whose picture the chart layer shows (by its layer name), or none.
  DateVO *shownDate(const QString &layerName) const;
  QString selectedFamily() const { return m_selectedFamily; }
  // The copy pass: files done (copied or skipped) and files listed.
  int storedCount() const { return m_storeDone; }
  int storeTotal() const { return m_storeTotal; }
  int storedSaved() const { return m_storeSaved; }
  bool storing() const { return m_storing; }

  // "R" + region + "/images/L_" + family + id + ".png".
  static QString storeName(const QString &familyCode, const QString &id);

signals:
  // A date image of a family was drawn on the chart, under its store name,
  // with the date's temperature range.
  void dateShown(const QString &familyCode, const QString &storeName, const QString &min, const QString &max);
  // The copy pass moved on: done of total files; done == total at the end.
  void storageProgress(int done, int total);
  // The user closed the menu or picked a date: the right menu's button is
  // cleared.
  void dismissed();

private:
  void onAttached();
  void bind(int family);
  void onDateSelected(int family, DateVO *row);
  void applyDate(int family, DateVO *row);
  void dateDrawn(int family, DateVO *row, const QString &storeName);
  void dateMissing(int family, DateVO *row, bool offline);
  void storeStep();
  void onStoreReply();
  void showStoreProgress();
  void showStoreText();
  int familyIndex(const QString &code) const;

  MapArea &m_map;
  Temperature &m_legend;
  common::Loading &m_loading;
  std::array<QPointer<DateList>, 4> m_lists;
  // Per family, the row whose picture the chart shows.
  std::array<QPointer<DateVO>, 4> m_shown;
  QPointer<DateVO> m_selectedDate;
  QString m_selectedFamily;
  platform::DisplayObject *m_notice = nullptr;
  platform::TextField *m_storeText = nullptr;
  bool m_attached = false;
  QPointer<InternetConnection> m_probe;

  // The copy pass: the cursor (family, row), the one download in flight.
  QString m_cursorFamily = QStringLiteral("SST");
  int m_cursorRow = 0;
  bool m_storing = false;
  int m_storeDone = 0;
  int m_storeSaved = 0;
  int m_storeTotal = 0;
  QPointer<platform::HttpReply> m_storeReply;
  QString m_storeTarget;
};

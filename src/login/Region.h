#pragma once

#include "services/StoredDocument.h"

#include "platform/DisplayObject.h"

#include <QDomDocument>
#include <QPointer>

class AlertBox;
class ReadXml;
class ScrollingList;
class UIEvent;
namespace platform {
class Tween;
}

// The region chooser: a full-screen panel with the header RegionHeaderBG and
// the touch-scrolling list of the service's regions. It builds itself when
// placed in the application root, slides away when a region is confirmed and
// slides back through show() or showRegionAgain(). Sends "logoutfromregion".
//
// Ownership: Main creates it (inst), adds it to the application root and
// removes it on logout; the list, the header and the list request are its
// children; the confirmation box lies on the screen root while it is open.
class Region : public platform::DisplayObject {
  Q_OBJECT
public:
  static inline QPointer<Region> inst;
  static constexpr int SLIDE_MS = 500;

  static inline const QString SAME_REGION_TEXT = QStringLiteral("Same region selected. Are you sure want to load?");
  static inline const QString FIRST_REGION_TEXT = QStringLiteral("Are you sure want to load selected region?");
  static inline const QString CHANGE_REGION_TEXT = QStringLiteral("Are you sure want to change region?");

  explicit Region(platform::DisplayObject *parent = nullptr);
  ~Region() override;

  QDomDocument DataXml;
  QString SelectedRegion;

  // Slides the panel in from the left with its back button.
  void show();
  // The same without the back button (after a region without map data).
  void showRegionAgain();
  void setHideCloseButton(bool hide);

  ScrollingList *list() const;
  AlertBox *confirmationBox() const;

signals:
  // The list is drawn: the loading overlay can go.
  void listShown();
  // A region was confirmed: its chart screen can be built.
  void regionChosen();
  // The panel has slid away after a confirmation: the region's map can be read.
  void closedAfterChoice();

private:
  void onAddedToStage_EH();
  void fetchList();
  void onXmlLoaded_EH(const UIEvent &event);
  void drawList();
  void onRegionSelected_EH(const UIEvent &event);
  void onYesClick_TEH();
  void onNoClick_TEH();
  void confirm();
  void onBackClick_TEH();
  void onLogoutClick_TEH();
  void slideIn(bool withBackButton);
  platform::Tween *slideTo(qreal x);
  void closeBox();

  bool m_built = false;
  platform::DisplayObject *m_header = nullptr;
  platform::DisplayObject *m_back = nullptr;
  platform::DisplayObject *m_logout = nullptr;
  QPointer<ReadXml> m_reader;
  QPointer<ScrollingList> m_list;
  QPointer<AlertBox> m_alert;
  QPointer<platform::Tween> m_slide;
  // The list as the store keeps it.
  StoredDocument m_stored;
  qlonglong m_selectedId = -1;
  QString m_selectedName;
};

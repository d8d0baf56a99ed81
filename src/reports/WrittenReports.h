#pragma once

#include "platform/DisplayObject.h"

#include <QDomDocument>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class ImageHTMLUrlLoader;
namespace imagedecode {
class Budget;
}
class SwipeScrollbar;
class UIEvent;
namespace platform {
class TextField;
}

// Up to three written fishing reports, one per tab: the tab's title, and a
// column of HTML text with the report's pictures set in at its "[image]"
// markers, scrolled with a finger flick under the tab's mask. A report is
// laid out once all its pictures have reported (a failed one takes no
// room); a marker without a picture of its own gets none. Items after the
// third are ignored.
//
// Ownership: the welcome panel's written-reports container; the pictures
// and text fields belong to their tab's content holder, the loaders to this
// view.
class WrittenReports : public platform::DisplayObject {
  Q_OBJECT
public:
  static constexpr int TAB_COUNT = 3;
  static inline const QString IMAGE_MARKER = QStringLiteral("[image]");
  // The most pictures a report fetches and sets in (the rest are left out
  // with a diagnostic line); markers after the last of them are dropped and
  // the text round them runs on in one field.
  static constexpr int MAX_PICTURES = 20;
  // A picture is shown at most as wide as the text; it is decoded at most
  // this many device pixels to each design pixel of that width (a phone's
  // window shows the design at two to three and a half times its size).
  static constexpr int PICTURE_SCALE = 3;
  // The decoded bytes the pictures of all reports may hold together; one
  // past it is left out like a failed one.
  static constexpr qint64 PICTURE_BUDGET = 64LL * 1024 * 1024;

  explicit WrittenReports(platform::DisplayObject *parent = nullptr);
  ~WrittenReports() override;

  // Fills the view from the reports request's document.
  void setContent(const std::optional<QDomDocument> &document);
  // Selects tab 1, 2 or 3.
  void selectTab(int number);
  int selectedTab() const { return m_selected; }

  platform::DisplayObject *tab(int number) const;
  platform::DisplayObject *textHolder(int number) const;
  bool isLaidOut(int number) const;
  // The tab's look: 1 not selected, 2 selected.
  int tabLook(int number) const;
  // The tabs' numbers from bottom to top.
  QList<int> stackOrder() const;

signals:
  void tabLaidOut(int number);

private:
  struct Tab {
    platform::DisplayObject *clip = nullptr;
    platform::DisplayObject *look = nullptr;
    platform::TextField *title = nullptr;
    platform::DisplayObject *area = nullptr;
    platform::DisplayObject *mask = nullptr;
    platform::DisplayObject *holder = nullptr;
    QString content;
    int totalImages = 0;
    int loadedImages = 0;
    QList<ImageHTMLUrlLoader *> images;
    QPointer<SwipeScrollbar> scroller;
    bool hasItem = false;
    bool answersTaps = false;
    bool laidOut = false;
  };

  void onImageLoaded_EH(int index);
  void layOut(Tab &tab);
  static QStringList splitAtMarkers(const QString &content);
  void onTabTapped_TEH(const platform::PointerEvent &event);
  void clearTab(Tab &tab);

  Tab m_tabs[TAB_COUNT];
  std::shared_ptr<imagedecode::Budget> m_pictureBudget;
  int m_selected = 0;
};

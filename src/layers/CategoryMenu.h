#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include "platform/DisplayObject.h"

class CateVO;
namespace platform {
class TextField;
}

// The drop-down list of the hot-bite report that filters its lines by catch
// category. It lives on the report's view (mcCategory with mcMenu, mcList
// and txtTitle); a chosen row shows in the title, closes the list and is
// announced with chosen(). A list longer than the room down to the screen's
// bottom edge shows in a window of that height and scrolls under a finger.
//
// Ownership: made by the report, parented to it; the rows belong to mcList,
// which moves into a window container (mcListWindow) in mcCategory.
class CategoryMenu : public QObject {
  Q_OBJECT
public:
  static constexpr qreal FIRST_ROW_Y = 1;
  static constexpr qreal ROW_GAP = 1;
  // Kept free between the list's window and the screen's bottom edge.
  static constexpr qreal SCREEN_MARGIN = 2;

  CategoryMenu(platform::DisplayObject *view, QObject *parent = nullptr);

  // Hides the list, wires the menu button and builds one row per category.
  void init(const QStringList &categories);
  void hide();
  void toggle();
  void choose(const CateVO *row);

  bool listShown() const { return m_list && m_list->visibleFlag(); }
  const QList<CateVO *> &rows() const { return m_rows; }
  platform::DisplayObject *list() const { return m_list; }
  platform::DisplayObject *menuButton() const { return m_menu; }
  // The height of the list's background: 20 per row, 1 between and around.
  qreal backgroundHeight() const { return m_backgroundHeight; }

signals:
  void chosen(const QString &category);

private:
  // Sizes the list's window to the room below it and starts its scroller over.
  void fitWindow();

  QPointer<platform::DisplayObject> m_view;
  QPointer<platform::DisplayObject> m_category;
  QPointer<platform::DisplayObject> m_menu;
  QPointer<platform::DisplayObject> m_list;
  QPointer<platform::TextField> m_title;
  QPointer<platform::DisplayObject> m_window;
  QPointer<platform::DisplayObject> m_windowMask;
  QList<CateVO *> m_rows;
  qreal m_backgroundHeight = 0;
  bool m_wired = false;
};

#include "CategoryMenu.h"

#include "CateVO.h"

#include "widgets/SwipeScrollbar.h"

#include "shell/Tap.h"

#include "platform/Stage.h"
#include "platform/TextField.h"

using platform::DisplayObject;

CategoryMenu::CategoryMenu(DisplayObject *view, QObject *parent) : QObject(parent), m_view(view) {
  if (!view)
    return;
  m_category = view->childByName(QStringLiteral("mcCategory"));
  if (!m_category)
    return;
  m_menu = m_category->childByName(QStringLiteral("mcMenu"));
  // Found below its window too, where an earlier menu on this view put it.
  m_list = m_category->findByName(QStringLiteral("mcList"));
  m_title = m_category->child<platform::TextField>(QStringLiteral("txtTitle"));
  if (m_title)
    m_title->setMouseEnabled(false);
  if (DisplayObject *window = m_list ? m_list->parentObject() : nullptr; window && window->name() == u"mcListWindow") {
    m_window = window;
    m_windowMask = window->childByName(QStringLiteral("mcListMask"));
  } else if (m_list) {
    // The list scrolls inside a window at its place; the window's mask is
    // sized when the list opens.
    m_window = new DisplayObject;
    m_window->setName(QStringLiteral("mcListWindow"));
    m_category->addChildAt(m_window, m_category->childIndex(m_list));
    m_window->setPos(m_list->pos());
    m_window->addChild(m_list);
    m_list->setPos(0, 0);
    m_windowMask = new DisplayObject(m_window);
    m_windowMask->setName(QStringLiteral("mcListMask"));
  }
}

void CategoryMenu::init(const QStringList &categories) {
  if (!m_list)
    return;
  m_list->hide();
  if (m_menu && !m_wired) {
    m_wired = true;
    m_menu->setButtonMode(true);
    m_menu->setMouseChildren(false);
    shell::onTap(m_menu, this, [this](const platform::PointerEvent &) { toggle(); });
  }
  for (CateVO *row : std::as_const(m_rows))
    row->removeFromParentAndDelete();
  m_rows.clear();
  const qreal width = m_menu ? m_menu->width() : m_list->width();
  qreal y = FIRST_ROW_Y;
  for (int i = 0; i < categories.size(); ++i) {
    auto *row = new CateVO(QString::number(i), categories.at(i), width, m_list);
    row->setPos(0, y);
    y += CateVO::HEIGHT + ROW_GAP;
    m_rows.append(row);
    shell::onTap(row, this, [this, row](const platform::PointerEvent &) { choose(row); });
  }
  m_backgroundHeight = (CateVO::HEIGHT + ROW_GAP) * categories.size() + ROW_GAP;
  platform::Graphics &g = m_list->graphics();
  g.clear();
  g.lineStyle(1, 0x000000);
  g.beginFill(0xFFFFFF, 1);
  g.drawRect(0, 0, width, m_backgroundHeight);
  g.endFill();
}

void CategoryMenu::hide() {
  if (m_list)
    m_list->hide();
}

void CategoryMenu::toggle() {
  if (!m_list)
    return;
  if (m_list->visibleFlag()) {
    m_list->hide();
    return;
  }
  m_list->show();
  // The list lies over the rest of the report and over the panels beside it.
  if (m_view && m_view->parentObject())
    m_view->parentObject()->raiseToTop(m_view);
  if (m_category && m_view)
    m_view->raiseToTop(m_category);
  fitWindow();
}

void CategoryMenu::fitWindow() {
  if (!m_window || !m_windowMask)
    return;
  // The list with its outline, measured without the last window's clip, cut
  // at the room above the screen's bottom edge.
  m_list->clearMask();
  const QRectF list = m_list->contentBounds();
  const qreal room = m_window->mapFromScene(QPointF(0, platform::Stage::HEIGHT)).y() - SCREEN_MARGIN;
  const qreal bottom = std::max(list.top() + CateVO::HEIGHT, std::min(list.bottom(), room));
  platform::Graphics &g = m_windowMask->graphics();
  g.clear();
  g.beginFill(0x000000);
  g.drawRect(list.left(), list.top(), list.width(), bottom - list.top());
  g.endFill();
  // A fresh scroller clips the list to the new window and starts at its top
  // (an earlier menu's on this view goes too).
  for (DisplayObject *c : QList<DisplayObject *>(m_window->children()))
    if (qobject_cast<SwipeScrollbar *>(c))
      c->removeFromParentAndDelete();
  m_list->setY(0);
  m_window->addChild(new SwipeScrollbar(m_windowMask, m_list));
}

void CategoryMenu::choose(const CateVO *row) {
  if (!row)
    return;
  if (m_title)
    m_title->setText(row->Label);
  hide();
  emit chosen(row->Label);
}

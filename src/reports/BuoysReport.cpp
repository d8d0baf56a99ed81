#include "BuoysReport.h"

#include "StepScroller.h"

#include "shell/CssStyle.h"

#include "platform/TextField.h"

using platform::DisplayObject;
using platform::TextField;

BuoysReport::BuoysReport(QObject *parent) : QObject(parent) {
  for (StepScroller *&s : m_scrollers)
    s = new StepScroller(TOP, this);
}

TextField *BuoysReport::column(int n) const { return n >= 1 && n <= COLUMNS ? m_fields[n - 1].data() : nullptr; }

TextField *BuoysReport::title(int n) const {
  return m_view ? qobject_cast<TextField *>(m_view->childByName(QStringLiteral("txtTitle%1").arg(n))) : nullptr;
}

StepScroller *BuoysReport::scroller(int n) const { return n >= 1 && n <= COLUMNS ? m_scrollers[n - 1] : nullptr; }

void BuoysReport::init(DisplayObject *view) {
  removeAllReference();
  m_view = view;
  if (!view)
    return;
  const QList<StepScroller *> group(m_scrollers.begin(), m_scrollers.end());
  for (int n = 1; n <= COLUMNS; ++n) {
    if (TextField *t = title(n))
      t->setText(NO_BUOY);
    auto *field = new TextField;
    field->setName(QStringLiteral("txtReport%1").arg(n));
    field->setMultiline(true);
    field->setWordWrap(true);
    field->setFieldSize(COLUMN_WIDTH, 0);
    field->setAutoSize(TextField::FromLeft);
    field->setSelectable(false);
    field->setPos(COLUMN_X[n - 1], TOP);
    // Without a mask the column has no window to scroll in.
    qreal maskBottom = TOP;
    if (DisplayObject *mask = view->childByName(QStringLiteral("mask%1").arg(n))) {
      mask->hide();
      maskBottom = mask->getBounds(view).bottom();
      // The column moves inside a clip that stays over its mask.
      auto *clip = new DisplayObject(view);
      clip->setName(QStringLiteral("clip%1").arg(n));
      clip->setMaskRect(mask->getBounds(view));
      clip->addChild(field);
    } else {
      view->addChild(field);
    }
    m_fields[n - 1] = field;
    StepScroller *s = m_scrollers[n - 1];
    s->setContent(
        field, [field] { return field->fieldHeight(); }, maskBottom);
    s->addArrow(view->childByName(QStringLiteral("btnUpArrow%1").arg(n)), +1, group);
    s->addArrow(view->childByName(QStringLiteral("btnDownArrow%1").arg(n)), -1, group);
  }
  if (DisplayObject *hint = view->childByName(QStringLiteral("mcStartBuoy"))) {
    view->raiseToTop(hint);
    hint->show();
  }
}

void BuoysReport::showLabel(int n, const QString &titleText, const QString &report) {
  if (TextField *t = title(n))
    t->setText(titleText);
  TextField *field = column(n);
  if (!field)
    return;
  if (CssStyle::inst && CssStyle::inst->sheet())
    field->setStyleSheet(CssStyle::inst->sheet()->css());
  field->setHtmlText(report);
  m_scrollers[n - 1]->reset();
}

void BuoysReport::showHideStart(bool show) {
  if (!m_view)
    return;
  if (DisplayObject *hint = m_view->childByName(QStringLiteral("mcStartBuoy")))
    hint->setVisibleFlag(show);
}

void BuoysReport::removeAllReference() {
  for (StepScroller *s : m_scrollers)
    s->stop();
}

#include "DateList.h"

#include "DateVO.h"
#include "HoldToScroll.h"

#include "shell/Events.h"
#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/Clock.h"

using platform::DisplayObject;

DateList::DateList(const QList<QDomElement> &dates, DisplayObject *parent) : DisplayObject(parent), m_dates(dates) {
  setName(QStringLiteral("DateList"));
  connect(this, &DisplayObject::addedToStage, this, &DateList::build);
  if (scene())
    build();
}

DateList::~DateList() { removeAllReference(); }

QList<DateVO *> DateList::rows() const {
  QList<DateVO *> list;
  if (m_container)
    for (DisplayObject *c : m_container->children())
      if (auto *row = qobject_cast<DateVO *>(c))
        list.append(row);
  return list;
}

void DateList::build() {
  if (m_built)
    return;
  m_built = true;
  m_window = new DisplayObject(this);
  m_window->setName(QStringLiteral("cmask"));
  m_window->setPos(WINDOW_X, 0);
  m_window->setMaskRect(QRectF(0, 0, LIST_WIDTH, WINDOW_HEIGHT));
  m_container = new DisplayObject(m_window);
  m_container->setName(QStringLiteral("Container"));
  // Never shorter than the window, so a short list does not scroll.
  m_container->graphics().beginFill(0xFFFFFF, 0);
  m_container->graphics().drawRect(0, 0, LIST_WIDTH, WINDOW_HEIGHT);
  m_container->graphics().endFill();

  qreal y = 0;
  for (const QDomElement &e : std::as_const(m_dates)) {
    auto *row = new DateVO(e.attribute(QStringLiteral("id")), e.text(), e.attribute(QStringLiteral("path")),
                           e.attribute(QStringLiteral("min")), e.attribute(QStringLiteral("max")), m_container);
    row->setY(y);
    y += DateVO::HEIGHT + 3;
    auto tapped = [this, row] { onRowTapped(row); };
    shell::onTap(row, this, tapped);
    if (e.attribute(QStringLiteral("default")) == u"true") {
      // With several defaults each is drawn selected; the last one counts.
      m_selected = row;
      row->drawSelected(true);
    }
  }

  m_up = platform::Assets::create(QStringLiteral("ScrollUp"), this);
  m_up->setName(QStringLiteral("mcUp"));
  m_down = platform::Assets::create(QStringLiteral("ScrollUp"), this);
  m_down->setName(QStringLiteral("mcDown"));
  m_up->setRotationDegrees(180);
  m_up->setPos(LIST_WIDTH + 20 + m_down->width(), m_down->height());
  m_down->setPos(LIST_WIDTH + 20, WINDOW_HEIGHT - m_down->height());
  m_scroller = new HoldToScroll(m_container, WINDOW_HEIGHT, this);
  m_scroller->addArrow(m_up, +1);
  m_scroller->addArrow(m_down, -1);
}

void DateList::select(DateVO *row) {
  if (m_selected)
    m_selected->drawSelected(false);
  m_selected = row;
  if (row)
    row->drawSelected(true);
}

void DateList::onRowTapped(DateVO *row) {
  select(row);
  platform::Clock::delay(SELECT_DELAY_MS, this, [this] {
    if (m_selected)
      Events::dispatch(this, UIEvent(UIEvent::DATE_SELECTED, this, QVariant::fromValue<QObject *>(m_selected.data())));
  });
}

void DateList::removeAllReference() {
  if (m_scroller)
    m_scroller->stop();
}

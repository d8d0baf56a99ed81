#include "DateMenu.h"

#include "DateList.h"
#include "DateVO.h"
#include "Temperature.h"

#include "chart/MapArea.h"
#include "services/ImageDecode.h"
#include "services/InternetConnection.h"
#include "services/ManageFile.h"

#include "shell/DebugWindow.h"
#include "shell/Events.h"
#include "shell/Global.h"
#include "shell/LayerLoading.h"
#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/Http.h"
#include "platform/TextField.h"

using platform::DisplayObject;

namespace {
constexpr qint64 MAX_IMAGE_BYTES = 32LL * 1024 * 1024;
} // namespace

const std::array<DateMenu::Family, 4> DateMenu::FAMILIES = {{
    {"SST", "sstlayer", "mcSSTDate"},
    {"CHL", "chllayer", "mcCHLDate"},
    {"CFSST", "cfsstimage", "mcCFSSTDate"},
    {"BiteZone", "bitezone", "mcBiteZoneDate"},
}};

DateMenu::DateMenu(MapArea &map, Temperature &legend, common::Loading &loading, DisplayObject *parent) :
    SlidingPanel(parent), m_map(map), m_legend(legend), m_loading(loading) {
  platform::Assets::build(this, QStringLiteral("DateMenuBG"));
  setName(QStringLiteral("DateMenu"));
  m_notice = childByName(QStringLiteral("slctDt"));
  if (m_notice)
    m_notice->setMouseEnabled(false);
  m_storeText = child<platform::TextField>(QStringLiteral("txtStore"));
  if (DisplayObject *close = childByName(QStringLiteral("btnClose"))) {
    close->setButtonMode(true);
    close->setMouseChildren(false);
    auto onClose = [this] {
      emit dismissed();
      for (const QPointer<DateList> &l : m_lists)
        if (l) {
          l->removeAllReference();
          break;
        }
      hide();
    };
    shell::onTap(close, this, onClose);
  }
  connect(this, &DisplayObject::addedToStage, this, &DateMenu::onAttached);
  if (scene())
    onAttached();
}

DateMenu::~DateMenu() {
  // The pass ends here: an aborted download must not start the next one.
  if (m_storeReply) {
    m_storeReply->disconnect(this);
    m_storeReply->abort();
  }
}

void DateMenu::onAttached() {
  if (m_attached)
    return;
  m_attached = true;
  const QRectF own = contentBounds();
  setRestingPlace(own.width() / 2 + 2, own.height() / 2 - 23.5);
  for (const QString &name : PANELS) {
    DisplayObject *p = panel(name);
    if (!p)
      continue;
    p->setVisibleFlag(name == PANELS.first());
    if (DisplayObject *title = p->childByName(QStringLiteral("txtTitle")))
      title->hide();
  }
  if (m_notice)
    m_notice->hide();
  if (DisplayObject *close = childByName(QStringLiteral("btnClose")))
    raiseToTop(close);
  // Out of sight until the right menu opens it.
  hideNow();
}

DateList *DateMenu::list(const QString &familyCode) const {
  const int i = familyIndex(familyCode);
  return i < 0 ? nullptr : m_lists[std::size_t(i)].data();
}

int DateMenu::familyIndex(const QString &code) const {
  for (std::size_t i = 0; i < FAMILIES.size(); ++i)
    if (code == QLatin1StringView(FAMILIES[i].code))
      return int(i);
  return -1;
}

QString DateMenu::storeName(const QString &familyCode, const QString &id) {
  return ManageFile::regionFolder() + u"/images/" + ManageFile::safeName(u"L_" + familyCode + id + u".png");
}

void DateMenu::bind(int family) {
  QList<QDomElement> dates;
  for (QDomElement e = Data.firstChildElement(QStringLiteral("date")); !e.isNull();
       e = e.nextSiblingElement(QStringLiteral("date")))
    dates.append(e);
  if (dates.isEmpty() || (dates.size() == 1 && dates.first().text().isEmpty()))
    return;
  const Family &f = FAMILIES[std::size_t(family)];
  DisplayObject *holder = panel(QLatin1StringView(f.panel));
  DisplayObject *place = holder ? holder->childByName(QStringLiteral("mcList")) : nullptr;
  auto *list = new DateList(dates);
  m_lists[std::size_t(family)] = list;
  Events::listen(list, UIEvent::DATE_SELECTED, this, [this, family](const UIEvent &e) {
    onDateSelected(family, qobject_cast<DateVO *>(e.data().value<QObject *>()));
  });
  (place ? place : this)->addChild(list);
  // The layer shows the default date's image until another is picked.
  m_shown[std::size_t(family)] = list->selected();
  if (list->selected())
    m_legend.setImageDate(QLatin1StringView(f.layer), list->selected()->Label);
}

void DateMenu::onDateSelected(int family, DateVO *row) {
  if (!row)
    return;
  const QString code = QLatin1StringView(FAMILIES[std::size_t(family)].code);
  m_selectedDate = row;
  m_selectedFamily = code;
  hide();
  emit dismissed();
  if (row->Path.isEmpty())
    return;
  m_loading.setLabel(u"Loading " + code + u" layer ");
  m_loading.show();
  QPointer<DateVO> picked = row;
  InternetConnection::start(m_probe, this, this, [this, family, picked](bool available) {
    // Online goes offline when the probe finds no connection; offline stays.
    if (!Global::OfflineMode && !available)
      Global::OfflineMode = true;
    if (picked)
      applyDate(family, picked);
  });
}

void DateMenu::applyDate(int family, DateVO *row) {
  const Family &f = FAMILIES[std::size_t(family)];
  const QString layer = QLatin1StringView(f.layer);
  const QString name = storeName(QLatin1StringView(f.code), row->Id);
  const bool offline = Global::OfflineMode;
  // The date's label and range go with its picture: until it is drawn the
  // chart, its legend and the readout stay on the date they show.
  QPointer<DateMenu> self = this;
  QPointer<DateVO> picked = row;
  m_map.loadLayerImage(layer, offline ? name : row->Path, name, [self, family, picked, name, offline](bool placed) {
    if (!self || !picked)
      return;
    if (placed)
      self->dateDrawn(family, picked, name);
    else
      self->dateMissing(family, picked, offline);
  });
}

void DateMenu::dateMissing(int family, DateVO *row, bool offline) {
  // The list goes back to the date the chart shows, unless another was
  // picked meanwhile.
  DateList *list = m_lists[std::size_t(family)];
  if (list && list->selected() == row)
    list->select(m_shown[std::size_t(family)]);
  m_legend.notice(offline ? QString(row->Label + u" not saved for offline use")
                          : QString(u"could not load " + row->Label));
}

void DateMenu::dateDrawn(int family, DateVO *row, const QString &name) {
  const Family &f = FAMILIES[std::size_t(family)];
  m_shown[std::size_t(family)] = row;
  const QString layer = QLatin1StringView(f.layer);
  if (DisplayObject *holder = panel(QLatin1StringView(f.panel)))
    if (auto *title = holder->child<platform::TextField>(QStringLiteral("txtTitle")))
      title->setText(row->Label);
  emit dateShown(QLatin1StringView(f.code), name, row->Min, row->Max);
  m_legend.setImageDate(layer, row->Label);
  if (family == 0)
    m_legend.setSSTTempLine(row->Min, row->Max);
  else if (family == 2)
    m_legend.setCFSSTTempLine(row->Min, row->Max);
}

DateVO *DateMenu::shownDate(const QString &layerName) const {
  for (std::size_t i = 0; i < FAMILIES.size(); ++i)
    if (layerName == QLatin1StringView(FAMILIES[i].layer))
      return m_shown[i];
  return nullptr;
}

void DateMenu::show() { toggle(); }

void DateMenu::hide() { closePanel(); }

void DateMenu::setHighestDepth() {
  if (DisplayObject *p = parentObject())
    p->raiseToTop(this);
  if (DisplayObject *sst = panel(PANELS.first()))
    raiseToTop(sst);
}

void DateMenu::startOfflineStorage() {
  if (m_storing)
    return;
  m_storing = true;
  m_storeDone = 0;
  m_storeSaved = 0;
  m_storeTotal = 0;
  for (const QPointer<DateList> &l : m_lists)
    if (l)
      for (DateVO *row : l->rows())
        if (!row->Path.isEmpty())
          ++m_storeTotal;
  showStoreProgress();
  storeStep();
}

void DateMenu::storeStep() {
  for (;;) {
    const int f = familyIndex(m_cursorFamily);
    const int family = f < 0 ? 3 : f; // any other code counts as the last family
    DateList *l = m_lists[std::size_t(family)];
    const QList<DateVO *> rows = l ? l->rows() : QList<DateVO *>();
    if (m_cursorRow >= rows.size()) {
      if (family == 3) {
        m_storing = false;
        showStoreProgress();
        return;
      }
      m_cursorFamily = QLatin1StringView(FAMILIES[std::size_t(family) + 1].code);
      m_cursorRow = 0;
      continue;
    }
    DateVO *row = rows.at(m_cursorRow);
    if (row->Path.isEmpty()) {
      ++m_cursorRow;
      continue;
    }
    m_storeTarget = storeName(QLatin1StringView(FAMILIES[std::size_t(family)].code), row->Id);
    platform::HttpOptions options;
    options.maxBytes = MAX_IMAGE_BYTES;
    m_storeReply = platform::Http::get(platform::Http::toUrl(row->Path), options, this);
    connect(m_storeReply, &platform::HttpReply::finished, this, &DateMenu::onStoreReply);
    return;
  }
}

void DateMenu::onStoreReply() {
  platform::HttpReply *reply = m_storeReply;
  m_storeReply = nullptr;
  if (!reply)
    return;
  reply->deleteLater();
  // A failed or empty transfer keeps what the store already holds, and so
  // does a body that is not a whole picture of a sane size (a web page, a
  // cut reply taken for whole). The check (a full decode) and the write (a
  // whole image, synced) run off the user-interface thread while the next
  // date downloads; it counts as saved once it has landed.
  if (reply->ok() && !reply->body().isEmpty() && ManageFile::inst) {
    ManageFile::writeLater(
        ManageFile::inst->fullPath(m_storeTarget), reply->body(), this,
        [this](bool ok) {
          if (!ok) {
            DebugWindow::write(QStringLiteral("DateMenu::storeImage::skipped::"));
            return;
          }
          ++m_storeSaved;
          showStoreText();
        },
        [](const QByteArray &bytes, QString *why) { return !imagedecode::decode(bytes, why).isNull(); },
        [](const QString &why) { DebugWindow::write(u"DateMenu::storeImage::notAPicture::" + why); });
  } else {
    DebugWindow::write(u"DateMenu::storeImage::skipped::" + reply->errorString());
  }
  ++m_cursorRow;
  ++m_storeDone;
  showStoreProgress();
  storeStep();
}

void DateMenu::showStoreProgress() {
  emit storageProgress(m_storeDone, m_storeTotal);
  showStoreText();
}

void DateMenu::showStoreText() {
  if (!m_storeText)
    return;
  const QString count = m_storing ? QString::number(m_storeDone) : QString::number(m_storeSaved);
  m_storeText->setText((m_storing ? u"Saving dates for offline use: " : u"Dates saved for offline use: ") + count +
                       u" of " + QString::number(m_storeTotal));
}

#include "Region.h"

#include "ScrollingList.h"

#include "services/Paths.h"
#include "services/ReadXml.h"
#include "widgets/AlertBox.h"

#include "shell/Events.h"
#include "shell/FlashVariable.h"
#include "shell/Global.h"
#include "shell/PreloaderLoading.h"
#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/Stage.h"
#include "platform/TextField.h"
#include "platform/Tween.h"

using platform::DisplayObject;
using platform::PointerEvent;
using platform::Stage;

namespace {
void onTap(DisplayObject *button, QObject *receiver, std::function<void()> handler) {
  if (!button)
    return;
  button->setMouseChildren(false);
  button->setButtonMode(true);
  auto call = [handler = std::move(handler)](const PointerEvent &) { handler(); };
  shell::onTap(button, receiver, call);
}
} // namespace

Region::Region(DisplayObject *parent) : DisplayObject(parent), m_stored(Paths::OFFLINE_REGION_REQUEST_FILENAME) {
  setName(QStringLiteral("Region"));
  inst = this;
  connect(this, &DisplayObject::addedToStage, this, &Region::onAddedToStage_EH);
}

Region::~Region() {
  if (m_alert)
    m_alert->removeFromParentAndDelete();
}

ScrollingList *Region::list() const { return m_list.data(); }

AlertBox *Region::confirmationBox() const { return m_alert.data(); }

void Region::onAddedToStage_EH() {
  if (m_built)
    return;
  m_built = true;
  // The panel itself takes no touches; its header and list do.
  setMouseEnabled(false);
  graphics().beginFill(0x333333);
  graphics().drawRect(0, 0, Stage::WIDTH, Stage::HEIGHT);
  graphics().endFill();
  m_header = platform::Assets::create(QStringLiteral("RegionHeaderBG"), this);
  m_back = m_header->childByName(QStringLiteral("BackButton"));
  m_logout = m_header->childByName(QStringLiteral("LogoutButton"));
  if (m_back)
    m_back->hide();
  if (m_logout)
    if (auto *label = m_logout->child<platform::TextField>(QStringLiteral("txt")))
      label->setText(Global::OfflineMode ? QStringLiteral("Login") : QStringLiteral("Logout"));
  onTap(m_back, this, [this] { onBackClick_TEH(); });
  onTap(m_logout, this, [this] { onLogoutClick_TEH(); });

  if (preloader::Loading::inst)
    if (DisplayObject *p = preloader::Loading::inst->parentObject())
      p->raiseToTop(preloader::Loading::inst);

  // Offline, a list the store holds stands in for the service's; without
  // one the list is fetched all the same.
  if (m_stored.isStored())
    if (std::optional<QDomDocument> stored = m_stored.offlineCopy()) {
      DataXml = *stored;
      drawList();
      return;
    }
  fetchList();
}

void Region::fetchList() {
  m_reader = new ReadXml(Paths::REGION_REQUEST_PAGE(), QStringLiteral("Loading region service.."), UIEvent::XML_LOADED);
  m_reader->expect(DocumentKind::regionList());
  Events::listen(m_reader, UIEvent::XML_LOADED, this, [this](const UIEvent &e) { onXmlLoaded_EH(e); });
  // The error line stays on the overlay, with a way on.
  m_reader->offerRetryOnFailure();
  addChild(m_reader);
}

void Region::onXmlLoaded_EH(const UIEvent &event) {
  if (m_reader) {
    m_reader->removeFromParent();
    m_reader->deleteLater();
    m_reader = nullptr;
  }
  if (preloader::Loading::inst)
    preloader::Loading::inst->hideRetry();
  DataXml = event.data().value<QDomDocument>();
  m_stored.keep(DataXml);
  drawList();
}

void Region::drawList() {
  QList<QDomElement> regions;
  for (QDomElement e = DataXml.documentElement().firstChildElement(QStringLiteral("region")); !e.isNull();
       e = e.nextSiblingElement(QStringLiteral("region")))
    regions.append(e);
  m_list = new ScrollingList(regions);
  m_list->setY(m_header ? m_header->height() : ScrollingList::HEADER_HEIGHT);
  Events::listen(m_list, UIEvent::REGION_SELECTED, this, [this](const UIEvent &e) { onRegionSelected_EH(e); });
  // Below the header, so the header's shadow line stays on top.
  addChildAt(m_list, m_header ? childIndex(m_header) : numChildren());
  emit listShown();
}

void Region::onRegionSelected_EH(const UIEvent &event) {
  QVariantMap record = event.data().toMap();
  m_selectedId = record.value(QStringLiteral("id")).toLongLong();
  m_selectedName = record.value(QStringLiteral("name")).toString();
  closeBox();
  m_alert = new AlertBox;
  m_alert->placeOnScreen();
  m_alert->askYesNo();
  QString current = FlashVariable::inst ? FlashVariable::inst->regionId : FlashVariable::DEFAULT_REGION_ID;
  if (QString::number(m_selectedId) == current)
    m_alert->setMessage(SAME_REGION_TEXT);
  else if (current == FlashVariable::DEFAULT_REGION_ID)
    m_alert->setMessage(FIRST_REGION_TEXT);
  else
    m_alert->setMessage(CHANGE_REGION_TEXT);
  connect(m_alert, &AlertBox::yesTapped, this, &Region::onYesClick_TEH);
  connect(m_alert, &AlertBox::noTapped, this, &Region::onNoClick_TEH);
}

void Region::closeBox() {
  if (m_alert)
    m_alert->removeFromParentAndDelete();
  m_alert = nullptr;
}

void Region::onYesClick_TEH() {
  confirm();
  closeBox();
}

void Region::onNoClick_TEH() { closeBox(); }

void Region::confirm() {
  if (FlashVariable::inst)
    FlashVariable::inst->regionId = QString::number(m_selectedId);
  SelectedRegion = m_selectedName;
  platform::Tween *out = slideTo(-width());
  connect(out, &platform::Tween::finished, this, [this] {
    hide();
    emit closedAfterChoice();
  });
  emit regionChosen();
}

void Region::onBackClick_TEH() {
  platform::Tween *out = slideTo(-width());
  connect(out, &platform::Tween::finished, this, [this] { hide(); });
}

void Region::onLogoutClick_TEH() { Events::dispatch(this, UIEvent(UIEvent::LOGOUT_FROM_REGION)); }

void Region::show() { slideIn(true); }

void Region::showRegionAgain() { slideIn(false); }

void Region::setHideCloseButton(bool hide) {
  if (m_back)
    m_back->setVisibleFlag(!hide);
}

void Region::slideIn(bool withBackButton) {
  setHideCloseButton(!withBackButton);
  setX(-width());
  DisplayObject::show();
  if (DisplayObject *p = parentObject())
    p->raiseToTop(this);
  slideTo(0);
}

platform::Tween *Region::slideTo(qreal x) {
  // A new slide replaces one still running.
  if (m_slide)
    m_slide->stop();
  m_slide = platform::Tween::animate(this, platform::Tween::X, this->x(), x, SLIDE_MS);
  return m_slide;
}

#include "MapHeader.h"

#include "PointerPosition.h"

#include "shell/DebugWindow.h"
#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/TextField.h"

using platform::DisplayObject;

MapHeader::MapHeader(PointerPosition &pointer, DisplayObject *parent) : DisplayObject(parent), m_pointer(pointer) {
  setName(QStringLiteral("MapHeader"));
  platform::Assets::build(this, QStringLiteral("MapHeaderBG"));
  setPos(3, -41);
  m_regionName = child<platform::TextField>(QStringLiteral("txtRegionName"));
  if (m_regionName)
    m_regionName->setMouseEnabled(false);
  connect(this, &DisplayObject::addedToStage, this, &MapHeader::onAddedToStage);
  if (scene())
    onAddedToStage();
}

void MapHeader::onAddedToStage() {
  if (m_attached)
    return;
  m_attached = true;
  DisplayObject *back = childByName(QStringLiteral("BackButton"));
  DisplayObject *pointer = childByName(QStringLiteral("mcPointerIcon"));
  DisplayObject *follow = childByName(QStringLiteral("mcFollowIcon"));
  DisplayObject *debug = childByName(QStringLiteral("mcDebug"));
  auto onTap = [this](DisplayObject *button, auto handler) {
    if (!button)
      return;
    button->setMouseChildren(false);
    button->setButtonMode(true);
    shell::onTap(button, this, handler);
  };
  onTap(back, [this] { emit backRequested(); });
  onTap(pointer, [this, pointer] { m_pointer.showHide(pointer); });
  onTap(follow, [this] { emit followTapped(); });
  onTap(debug, [] {
    if (DebugWindow::inst)
      DebugWindow::inst->show();
  });
  setMouseEnabled(false);
  if (debug)
    debug->hide();
}

void MapHeader::setReadoutShown(bool shown) {
  if (DisplayObject *pointer = childByName(QStringLiteral("mcPointerIcon")))
    pointer->gotoAndStop(shown ? 2 : 1);
}

void MapHeader::setFollowLook(bool available, bool on) {
  if (DisplayObject *follow = childByName(QStringLiteral("mcFollowIcon")))
    follow->gotoAndStop(!available ? 3 : on ? 2 : 1);
}

QString MapHeader::SelectedRegion() const { return m_regionName ? m_regionName->text() : QString(); }

void MapHeader::setSelectedRegion(const QString &name) {
  if (m_regionName)
    m_regionName->setText(name);
}

void MapHeader::setHighestDepth() {
  if (DisplayObject *p = parentObject())
    p->raiseToTop(this);
}

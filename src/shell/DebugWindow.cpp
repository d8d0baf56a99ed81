#include "DebugWindow.h"

#include "DefaultFormat.h"
#include "Tap.h"

#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/Stage.h"
#include "platform/TextField.h"

using platform::DisplayObject;
using platform::TextField;

DebugWindow::DebugWindow(DisplayObject *parent) : DisplayObject(parent) {
  setName(QStringLiteral("DebugWindow"));
  setMouseEnabled(false);
  auto *panel = new DisplayObject(this);
  panel->setName(QStringLiteral("panel"));
  panel->graphics().beginFill(0xFAFAFA);
  panel->graphics().drawRect(0, 0, platform::Stage::WIDTH, platform::Stage::HEIGHT);
  panel->graphics().endFill();
  m_field = new TextField(this);
  m_field->setName(QStringLiteral("txtDebug"));
  m_field->setMultiline(true);
  m_field->setWordWrap(true);
  m_field->setFieldSize(platform::Stage::WIDTH, platform::Stage::HEIGHT);
  m_field->setDefaultTextFormat(DefaultFormat::getNormalTextFormat());
  m_field->setType(TextField::Input);
  m_field->setText(QStringLiteral(" "));
  m_close = platform::Assets::create(QStringLiteral("CloseBuoyToolTip"), this);
  m_close->setName(QStringLiteral("btnClose"));
  m_close->setPos(platform::Stage::WIDTH - 10 - m_close->width(), 10);
  m_close->setMouseChildren(false);
  auto close = [this](const platform::PointerEvent &) { hide(); };
  shell::onTap(m_close, this, close);
  DisplayObject::hide();
}

void DebugWindow::DebugMessage(const QString &text) { m_field->appendText(text); }

QString DebugWindow::text() const { return m_field->text(); }

void DebugWindow::show() {
  DisplayObject::show();
  if (auto *p = parentObject())
    p->raiseToTop(this);
}

void DebugWindow::hide() { DisplayObject::hide(); }

void DebugWindow::write(const QString &text) {
  if (inst)
    inst->DebugMessage(text);
  QString line = text.trimmed();
  if (!line.isEmpty())
    qCDebug(lcShell).noquote() << line;
}

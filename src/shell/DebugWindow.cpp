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
  m_field->setMaximumLines(MAX_LINES);
  m_lines.push_back(QStringLiteral(" "));
  m_field->setText(m_lines.back());
  m_close = platform::Assets::create(QStringLiteral("CloseBuoyToolTip"), this);
  m_close->setName(QStringLiteral("btnClose"));
  m_close->setPos(platform::Stage::WIDTH - 10 - m_close->width(), 10);
  m_close->setMouseChildren(false);
  auto close = [this](const platform::PointerEvent &) { hide(); };
  shell::onTap(m_close, this, close);
  DisplayObject::hide();
}

void DebugWindow::DebugMessage(const QString &text) {
  const QString kept = keep(text);
  if (isShown())
    m_field->appendText(kept);
}

QString DebugWindow::keep(const QString &text) {
  QString out;
  out.reserve(text.size());
  qsizetype start = 0;
  while (start <= text.size()) {
    qsizetype end = text.indexOf(u'\n', start);
    const bool last = end < 0;
    if (last)
      end = text.size();
    QStringView piece = QStringView(text).mid(start, end - start);
    // The piece goes on the current line; what does not fit starts new ones.
    while (true) {
      QString &line = m_lines.back();
      const qsizetype room = MAX_LINE_CHARS - line.size();
      const QStringView fits = piece.left(std::max<qsizetype>(0, room));
      line += fits;
      out += fits;
      piece = piece.mid(fits.size());
      if (piece.isEmpty())
        break;
      m_lines.emplace_back();
      out += u'\n';
    }
    if (last)
      break;
    m_lines.emplace_back();
    out += u'\n';
    start = end + 1;
  }
  while (m_lines.size() > size_t(MAX_LINES)) {
    m_lines.pop_front();
    ++m_droppedLines;
  }
  return out;
}

QString DebugWindow::text() const {
  QString all;
  for (const QString &line : m_lines) {
    if (&line != &m_lines.front())
      all += u'\n';
    all += line;
  }
  return all;
}

void DebugWindow::show() {
  // What was kept while hidden goes into the field once.
  if (!isShown())
    m_field->setText(text());
  DisplayObject::show();
  if (auto *p = parentObject())
    p->raiseToTop(this);
}

void DebugWindow::hide() { DisplayObject::hide(); }

bool DebugWindow::shown() { return inst && inst->isShown(); }

void DebugWindow::write(const QString &text) {
  if (inst)
    inst->DebugMessage(text);
  QString line = text.trimmed();
  if (!line.isEmpty())
    qCDebug(lcShell).noquote() << line;
}

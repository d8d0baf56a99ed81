/*
 * Shows a bar with an Undo button after a catch is deleted. offer() sets the message, places and
 * shows the bar and starts a single-shot timer; the timeout or undo() hides it again. The deleted
 * catch is not held here: undo() asks the log to bring it back, so which catch returns is up to
 * the log.
 */
#include "catchlog/CatchUndo.h"

#include "catchlog/CatchLog.h"

#include "shell/DebugWindow.h"
#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/Clock.h"
#include "platform/TextField.h"

CatchUndo::CatchUndo(CatchLog &log, platform::DisplayObject *parent) : DisplayObject(parent), m_log(&log) {
  platform::Assets::build(this, QStringLiteral("CatchUndoBG"));
  setName(QStringLiteral("CatchUndo"));
  m_message = child<platform::TextField>(QStringLiteral("txtMessage"));
  m_undo = childByName(QStringLiteral("btnUndo"));
  if (m_undo) {
    m_undo->setButtonMode(true);
    m_undo->setMouseChildren(false);
    shell::onTap(m_undo, this, [this] { undo(); });
  }
  m_timer = new platform::Timer(this);
  m_timer->setSingleShot(true);
  m_timer->setInterval(UNDO_MS);
  connect(m_timer, &platform::Timer::timeout, this, [this] { setVisibleFlag(false); });
  // Along the bottom of the chart window, clear of the zoom buttons.
  setPos(240, 292);
  setVisibleFlag(false);
}

void CatchUndo::offer(const QString &species) {
  if (m_message)
    m_message->setText(species.isEmpty() ? QStringLiteral("Catch deleted") : species + u" deleted");
  if (DisplayObject *parent = parentObject()) {
    // Centred on the design surface wherever the screen root lies.
    setPos(parent->mapFromScene(QPointF(240, 292)));
    // Raised on each offer, so that siblings added to the parent since the last one don't cover
    // the bar.
    parent->raiseToTop(this);
  }
  setVisibleFlag(true);
  m_timer->start();
}

void CatchUndo::undo() {
  m_timer->stop();
  setVisibleFlag(false);
  // m_log is a QPointer: a log already destroyed reads as null and ends in the same message as a
  // log with nothing to undo.
  if (!m_log || !m_log->undoRemove())
    DebugWindow::write(QStringLiteral("CatchUndo::undo::nothing brought back\n"));
}

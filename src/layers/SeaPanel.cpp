/*
 * Presents the state of a ReadyForSea run and passes taps on to it. The panel keeps no progress of
 * its own: open(), stateChanged and progressed all lead to refresh(), which reads state, progress
 * and budget afresh and rewrites the texts, the bar and the Download button. Closing only hides
 * it, so the signals go on updating it unseen.
 */
#include "SeaPanel.h"

#include "services/ReadyForSea.h"

#include "shell/Global.h"
#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/TextField.h"

#include <QLocale>

#include <cmath>

using platform::DisplayObject;

namespace {
// Rounds up at both steps, so a last millisecond still reads as 1 s: 1500 ms gives 2 s, 60000 ms
// gives 1 min and 61000 ms gives 2 min. A negative time adds no text.
QString timeLeft(qint64 ms) {
  if (ms < 0)
    return QString();
  const qint64 s = (ms + 999) / 1000;
  if (s < 60)
    return QStringLiteral(", %1 s left").arg(s);
  return QStringLiteral(", %1 min left").arg((s + 59) / 60);
}
} // namespace

SeaPanel::SeaPanel(ReadyForSea &sea, DisplayObject *parent) : DisplayObject(parent), m_sea(sea) {
  platform::Assets::build(this, QStringLiteral("SeaReadyBG"));
  setName(QStringLiteral("SeaPanel"));
  m_what = child<platform::TextField>(QStringLiteral("txtWhat"));
  m_progress = child<platform::TextField>(QStringLiteral("txtProgress"));
  m_budget = child<platform::TextField>(QStringLiteral("txtBudget"));
  if (DisplayObject *bar = childByName(QStringLiteral("mcBar")))
    m_fill = bar->childByName(QStringLiteral("mcFill"));
  m_start = button(QStringLiteral("btnStart"), &SeaPanel::onStart);
  m_close = button(QStringLiteral("btnClose"), &SeaPanel::close);
  // Centred on the screen, as the message boxes are.
  setPos(240, 160);
  connect(&m_sea, &ReadyForSea::stateChanged, this, &SeaPanel::refresh);
  connect(&m_sea, &ReadyForSea::progressed, this, &SeaPanel::refresh);
  setVisibleFlag(false);
}

DisplayObject *SeaPanel::button(const QString &name, void (SeaPanel::*tapped)()) {
  return shell::tapButton(this, name, this, [this, tapped] { (this->*tapped)(); });
}

void SeaPanel::open() {
  using S = ReadyForSea::State;
  const S state = m_sea.state();
  // A survey starts from Idle, Done, Incomplete, NoRoom or Failed; the four states tested here
  // hold a run under way or a finished survey, which is shown as it stands.
  if (state != S::Surveying && state != S::Downloading && state != S::Paused && state != S::Surveyed)
    m_sea.survey();
  if (parentObject())
    parentObject()->raiseToTop(this);
  setVisibleFlag(true);
  refresh();
}

void SeaPanel::close() { setVisibleFlag(false); }

void SeaPanel::onStart() { m_sea.download(); }

qreal SeaPanel::barShare() const { return m_fill ? m_fill->scaleX() : 0; }

// Counts a megabyte as 1,000,000 bytes, with one decimal below ten: 2340000 gives 2.3 MB and
// 12600000 gives 13 MB.
QString SeaPanel::megabytes(qint64 bytes) {
  return QLocale::c().toString(double(bytes) / 1e6, 'f', bytes < 10'000'000 ? 1 : 0) + u" MB";
}

void SeaPanel::refresh() {
  using S = ReadyForSea::State;
  const ReadyForSea::Progress p = m_sea.progress();
  const S state = m_sea.state();
  QString what;
  switch (state) {
  case S::Idle:
    what = Global::OfflineMode ? QStringLiteral("Offline: connect to the internet to get this region ready for sea.")
                               : QStringLiteral("Looking up what this region needs offline...");
    break;
  case S::Surveying: what = QStringLiteral("Looking up what this region needs offline..."); break;
  case S::Surveyed:
    what = QStringLiteral("Every date of every layer, the tides, the reports with their pictures and the help: "
                          "%1 files, %2.")
               .arg(p.filesTotal)
               .arg(megabytes(p.bytesTotal));
    break;
  case S::Downloading: what = QStringLiteral("Downloading. You can go on using the chart."); break;
  case S::Paused: what = QStringLiteral("No connection: the download goes on when it returns."); break;
  case S::Done: what = QStringLiteral("Everything is on the device."); break;
  case S::Incomplete:
    what = QStringLiteral("%1 files could not be fetched; tap Download to try them again.").arg(p.filesFailed);
    break;
  case S::NoRoom: what = QStringLiteral("Not enough room within the storage budget."); break;
  case S::Failed: what = QStringLiteral("The service did not give this region's documents."); break;
  }
  if (m_what)
    m_what->setText(what);
  // A total of 0 gives 0 instead of a division by zero; 30 MB of 120 MB gives 0.25, and the clamp
  // holds a count past the total at 1.
  const qreal share = p.bytesTotal > 0 ? std::clamp(qreal(p.bytesDone) / qreal(p.bytesTotal), 0.0, 1.0) : 0;
  // The fill keeps a sliver, since a scale of 0 would leave its transform without an inverse;
  // barShare() reads this scale and so gives 0.001 when nothing is done.
  if (m_fill)
    m_fill->setScaleX(std::max<qreal>(share, 0.001));
  if (m_progress)
    m_progress->setText(QStringLiteral("%1 of %2 files, %3 of %4")
                            .arg(p.filesDone)
                            .arg(p.filesTotal)
                            .arg(megabytes(p.bytesDone), megabytes(p.bytesTotal)) +
                        (state == S::Downloading ? timeLeft(p.msLeft) : QString()));
  const StoreBudget budget = m_sea.budget();
  if (m_budget)
    m_budget->setText(
        QStringLiteral("Storage: %1 used of %2").arg(megabytes(budget.usedBytes()), megabytes(budget.budget())));
  // Download is offered in three states only: after a survey, after files that failed and after
  // running out of room.
  if (m_start)
    m_start->setVisibleFlag(state == S::Surveyed || state == S::Incomplete || state == S::NoRoom);
}

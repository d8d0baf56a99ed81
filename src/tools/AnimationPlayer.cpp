/*
 * Loads a list of frames for the selected chart layer and loops them in place of that layer's own
 * picture. A start goes from startAnimation() through the document request to callAfterLoad();
 * then loadNext() and onFrameLoaded() take turns, one picture at a time, until startTimer() leaves
 * the loop ready but paused. Timer ticks then call step(), which works on pictures already held.
 * m_addresses, m_stamps and m_frames share one index, and m_request tells results of the current
 * start from those of an abandoned one.
 */
#include "AnimationPlayer.h"

#include "chart/Common.h"
#include "chart/MapArea.h"
#include "chart/MapAreaVO.h"
#include "services/AnimationDataRequest.h"
#include "services/ImageLoader.h"

#include "shell/DebugWindow.h"
#include "shell/Events.h"
#include "shell/UIEvent.h"

#include "platform/Clock.h"
#include "platform/DisplayObject.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <QtMath>

#include <algorithm>
#include <cmath>

using platform::Bitmap;
using platform::DisplayObject;

namespace {
// "2026-12-21" and "06:00" as "Mon, Dec 21, 06:00"; a date that is none
// gives nothing, a time that is none is left out.
QString stampText(const QString &date, const QString &time) {
  const QDate d = QDate::fromString(date.trimmed(), Qt::ISODate);
  if (!d.isValid())
    return {};
  // The C locale gives English day and month names whatever language the system uses.
  const QString day = QLocale::c().toString(d, QStringLiteral("ddd, MMM d"));
  const QTime t = QTime::fromString(time.trimmed(), QStringLiteral("HH:mm"));
  return t.isValid() ? day + u", " + t.toString(QStringLiteral("HH:mm")) : day;
}
} // namespace

AnimationPlayer::AnimationPlayer(MapArea &map, Common &common, AnimationDataRequest &request, DisplayObject *holder,
                                 QObject *parent) :
    QObject(parent),
    m_map(&map), m_common(&common), m_dataRequest(&request), m_holder(holder), m_timer(new platform::Timer(this)) {
  connect(m_timer, &platform::Timer::timeout, this, &AnimationPlayer::tick);
}

// The frames are children of the layer, not of the player, so they would stay in the chart if they
// were not deleted here.
AnimationPlayer::~AnimationPlayer() { discardFrames(); }

void AnimationPlayer::setDays(int days) {
  m_days = days;
  startAnimation();
}

// Whatever an earlier run left is dropped before the layer is looked up again, so a changed
// selection takes effect here. The speed and the number of days are kept.
void AnimationPlayer::startAnimation() {
  m_timer->stop();
  m_playing = false;
  m_bar = 0;
  discardFrames();
  m_percent.clear();
  m_layer = m_map ? m_map->getSelectedMapArea() : nullptr;
  AnimationDataRequest *request = m_dataRequest;
  if (!m_layer || !request) {
    // Nothing to animate: no request.
    m_loading = false;
    m_info = QStringLiteral("Sorry, no data.");
    emit changed();
    return;
  }
  m_loading = true;
  m_info = QStringLiteral("Please wait until, Requesting data...");
  // A restart connects to the same request again; without UniqueConnection one reply would then be
  // handled several times.
  connect(request, &AnimationDataRequest::updateLoadingProgress, this, &AnimationPlayer::updateLoadingProgress,
          Qt::UniqueConnection);
  connect(request, &AnimationDataRequest::callAfterLoad, this, &AnimationPlayer::callAfterLoad, Qt::UniqueConnection);
  request->sendRequest(m_layer->Name, m_layer->Id, QString::number(m_days));
  emit changed();
}

// Once the frame addresses are known, the percent line belongs to the count of loaded pictures,
// and late progress of the document must not overwrite it.
void AnimationPlayer::updateLoadingProgress(int percent) {
  if (!m_loading || !m_addresses.isEmpty())
    return;
  m_percent = QString::number(percent) + u" Completed.";
  emit changed();
}

// A reply that comes after exit() finds m_loading false and is ignored. A second one while loading
// starts the list anew, and the request number raised by discardFrames() cuts off the earlier
// chain of pictures.
void AnimationPlayer::callAfterLoad() {
  if (!m_loading || !m_layer || !m_dataRequest || !m_dataRequest->Data)
    return;
  discardFrames();
  const QDomElement layers = m_dataRequest->Data->documentElement().firstChildElement(QStringLiteral("layers"));
  int named = 0;
  for (QDomElement e = layers.firstChildElement(QStringLiteral("layer")); !e.isNull();
       e = e.nextSiblingElement(QStringLiteral("layer")))
    if (++named <= MAX_FRAMES) {
      m_addresses << e.text().trimmed();
      // A stamp is added even when it is empty, as its position has to match the frame's.
      m_stamps << stampText(e.attribute(QStringLiteral("date")), e.attribute(QStringLiteral("time")));
    }
  if (named > MAX_FRAMES)
    DebugWindow::write(
        QStringLiteral("\nAnimationPlayer::callAfterLoad::%1 frames, the first %2 shown").arg(named).arg(MAX_FRAMES));
  // A frame stands in for the layer's own picture and is stretched as it
  // is: decoded at most at that picture's size, or else the chart area's.
  m_frameSize = QSize();
  for (DisplayObject *c : m_layer->children())
    if (auto *own = qobject_cast<Bitmap *>(c); own && !own->image().isNull()) {
      m_frameSize = own->image().size();
      break;
    }
  if (!m_frameSize.isValid() && m_common && m_common->AreaWidth() >= 1 && m_common->AreaHeight() >= 1)
    m_frameSize = QSize(qCeil(m_common->AreaWidth()), qCeil(m_common->AreaHeight()));
  // One budget is shared by the loaders of this list; a new list starts with a full one.
  m_budget = std::make_shared<imagedecode::Budget>(m_frameBudget);
  if (m_addresses.isEmpty()) {
    m_info = QStringLiteral("Sorry, no data.");
    emit changed();
    return;
  }
  loadNext();
}

// The number of frames stored so far is also the index of the next address: with 2 of 4 stored,
// address 2, the third, is fetched. The caller makes sure that one is left.
void AnimationPlayer::loadNext() {
  if (!m_holder || !m_layer)
    return;
  auto *loader = new ImageLoader(m_addresses.at(int(m_frames.size())));
  loader->setDecodeLimits(m_frameSize, m_budget);
  // Copied as it stands now: if discardFrames() has raised m_request by the time the picture
  // arrives, the result is not taken into the new list.
  const int request = m_request;
  Events::listen(loader, UIEvent::IMAGE_LOADED, this, [this, loader, request](const UIEvent &e) {
    // The loader is still sending this event, so it is deleted later rather than at once.
    loader->deleteLater();
    if (request != m_request)
      return;
    onFrameLoaded(e.data().isValid() ? e.data().value<Bitmap *>() : nullptr);
  });
  // Placed last: a loader starts once it is in the tree, so its limits and its listener have to be
  // set before.
  m_holder->addChild(loader);
}

void AnimationPlayer::onFrameLoaded(Bitmap *picture) {
  if (picture && m_layer) {
    // Decoded once, sized once, kept hidden: a tick only swaps visibility.
    picture->setSmoothing(true);
    picture->setMouseEnabled(false);
    m_layer->addChild(picture);
    if (m_common) {
      const QRectF own = picture->contentBounds();
      if (own.width() > 0 && own.height() > 0) {
        // The layer's own scale is divided out, because it applies to the picture as its child. An
        // area 1024 wide, a picture 512 wide and a layer scale of 2 give 1024 / 512 / 2 = 1, and
        // 512 x 1 x 2 fills the 1024.
        picture->setScaleX(m_common->AreaWidth() / own.width() / m_layer->scaleX());
        picture->setScaleY(m_common->AreaHeight() / own.height() / m_layer->scaleY());
      }
    }
    Common::setDisplayObjectCenter(m_layer, picture);
    picture->hide();
  } else {
    delete picture;
    picture = nullptr;
  }
  // A failed frame is stored as null, which keeps the index in step with the addresses and lets
  // the loading count reach its end.
  m_frames.emplace_back(picture);
  const int loaded = int(m_frames.size());
  m_info = QStringLiteral("Please wait until, Loading Images...");
  m_percent = QString::number(loaded) + u" of " + QString::number(m_addresses.size());
  emit changed();
  if (loaded < m_addresses.size()) {
    loadNext();
    return;
  }
  m_loading = false;
  startTimer();
}

// The timer runs even in pause; tick() ignores it until play() sets the flag. The picture on the
// chart stays until the next step.
void AnimationPlayer::startTimer() {
  m_timer->stop();
  m_timer->setInterval(intervalMs());
  m_timer->start();
  m_current = 0;
  m_playing = false;
  emit changed();
}

int AnimationPlayer::intervalMs() const { return int(std::lround(m_seconds * 1000)); }

void AnimationPlayer::play() {
  if (m_frames.empty())
    return;
  m_playing = true;
  emit changed();
}

void AnimationPlayer::pause() {
  m_playing = false;
  emit changed();
}

void AnimationPlayer::tick() {
  if (!m_playing || m_frames.empty())
    return;
  step();
}

// m_current is the index of the next frame and also the number of frames passed. With 4 frames the
// steps give a bar of 0.25, 0.5, 0.75 and 1; the wrap to 0 waits for the step after that, so the
// bar can be seen full.
void AnimationPlayer::step() {
  if (m_frames.empty())
    return;
  if (m_current >= int(m_frames.size()))
    m_current = 0;
  showFrame(m_current);
  ++m_current;
  m_bar = double(m_current) / double(m_frames.size());
  emit changed();
}

void AnimationPlayer::moveBar(double fraction) {
  // Only the bar follows the knob: the frame stays, and the next tick while
  // playing puts the bar back at the playing position.
  if (m_frames.empty() || m_loading)
    return;
  m_bar = std::clamp(fraction, 0.0, 1.0);
  emit changed();
}

QString AnimationPlayer::shownDateText() const { return m_shown >= 0 ? m_stamps.value(m_shown) : QString(); }

QString AnimationPlayer::frameText() const {
  if (m_frames.empty())
    return {};
  if (m_current == 0)
    return QString::number(m_frames.size()) + u" frames";
  return QString::number(m_current) + u" of " + QString::number(m_frames.size());
}

// The new frame is shown only after the layer's own pictures are hidden, as
// setOwnPicturesVisible() records whatever is visible and would otherwise take the frame for one
// of them.
void AnimationPlayer::showFrame(int index) {
  // A frame that failed keeps the one before it on the chart.
  Bitmap *frame = m_frames[size_t(index)];
  if (!frame)
    return;
  if (m_shown < 0)
    setOwnPicturesVisible(false);
  else if (Bitmap *old = m_frames[size_t(m_shown)])
    old->hide();
  frame->show();
  m_shown = index;
}

// On a track of 180 with a knob of 20, x runs from 0 to 160, which gives 1.8 x 160 / 180 + 0.25 =
// 1.85 seconds at the far end. While the knob is dragged only the value changes; the timer takes
// it up on release.
void AnimationPlayer::moveSpeedKnob(double x, double trackWidth, double knobWidth, bool released) {
  if (trackWidth <= 0)
    return;
  x = std::clamp(x, 0.0, std::max(0.0, trackWidth - knobWidth));
  m_seconds = SPEED_RANGE * (x / trackWidth) + MIN_SECONDS;
  if (released && !m_frames.empty())
    startTimer();
  else if (released)
    m_playing = false;
  emit changed();
}

// The tiny addition makes up for binary fractions: 0.29 x 100 comes out just below 29 and would be
// cut to 0.28. The text for 1.50 is 1.5, and for 2.00 it is 2.
QString AnimationPlayer::secondsText() const {
  // Cut, not rounded, to two decimals; no trailing zeros.
  const double cut = std::floor(m_seconds * 100 + 1e-9) / 100;
  return QString::number(cut, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// Also abandons a load under way: with m_loading and m_layer cleared a late document is ignored,
// and the raised m_request does the same for a late picture.
void AnimationPlayer::exit() {
  m_timer->stop();
  m_playing = false;
  m_loading = false;
  ++m_request;
  discardFrames();
  m_layer = nullptr;
  m_bar = 0;
  emit changed();
}

// Hiding records just the pictures that were visible, so showing brings back those and leaves
// alone what was hidden before. The pointers are guarded, as a picture may be deleted in the
// meantime.
void AnimationPlayer::setOwnPicturesVisible(bool on) {
  if (!on) {
    m_ownPictures.clear();
    if (m_layer)
      for (DisplayObject *c : m_layer->children())
        if (c->visibleFlag()) {
          m_ownPictures.emplace_back(c);
          c->hide();
        }
    return;
  }
  for (const auto &c : m_ownPictures)
    if (c)
      c->show();
  m_ownPictures.clear();
}

void AnimationPlayer::discardFrames() {
  ++m_request;
  // Restores the layer as it was shown; nothing to restore before a frame.
  if (m_shown >= 0)
    setOwnPicturesVisible(true);
  m_shown = -1;
  // If the layer was deleted together with its children, these guarded pointers are null and
  // delete does nothing.
  for (const auto &f : m_frames)
    delete f.data();
  m_frames.clear();
  m_addresses.clear();
  m_stamps.clear();
  m_current = 0;
}

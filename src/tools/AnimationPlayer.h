#pragma once

#include "chart/MapAreaVO.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "services/ImageDecode.h"

class AnimationDataRequest;
class Common;
class MapArea;

namespace platform {
class Bitmap;
class DisplayObject;
class Timer;
} // namespace platform

// Plays the active satellite layer over the last days as a loop on the chart.
// The frames are fetched and decoded once per start and kept as hidden
// pictures of the animated layer; a tick only swaps which one is visible, so
// nothing is decoded or redrawn inside the loop. Leaving shows the layer's
// own picture again.
//
// Ownership: the frame pictures are children of the animated layer record
// while loaded (deleted on a new start or on leaving); the loaders are
// children of the player's holder; the timer is the player's child.
class AnimationPlayer : public QObject {
  Q_OBJECT
public:
  // The most frames one animation fetches (a document may name any count).
  static constexpr int MAX_FRAMES = 60;
  // The decoded bytes all frames of one animation may hold: 60 frames of
  // 1024 x 1024. A frame past it counts as failed.
  static constexpr qint64 FRAME_BUDGET = 256LL * 1024 * 1024;
  static constexpr double MIN_SECONDS = 0.25;
  static constexpr double SPEED_RANGE = 1.8;

  // map: whose shown layer is animated; common: the chart area's size;
  // request: the frames' document; holder: where the frame loaders are
  // placed (they start once in the tree).
  AnimationPlayer(MapArea &map, Common &common, AnimationDataRequest &request, platform::DisplayObject *holder,
                  QObject *parent = nullptr);
  ~AnimationPlayer() override;

  // (Re)starts the whole cycle for the active layer; no radio layer visible:
  // nothing is asked for and the info text says so.
  void startAnimation();
  void setDays(int days);
  // The budget of the next start, in bytes (FRAME_BUDGET unless set).
  void setFrameBudget(qint64 bytes) { m_frameBudget = bytes; }
  int days() const { return m_days; }

  void play();
  void pause();
  // Shows the next frame (the loop's own step; a tick calls it while playing).
  void step();
  // The position knob at a fraction of its track: it moves the bar only.
  void moveBar(double fraction);
  // Stops and shows the layer's own picture again.
  void exit();

  // The speed knob: x between 0 and track − knob; released restarts the
  // timer in pause at the first frame.
  void moveSpeedKnob(double x, double trackWidth, double knobWidth, bool released);
  double secondsPerFrame() const { return m_seconds; }
  QString secondsText() const;
  int intervalMs() const;

  bool playing() const { return m_playing; }
  bool loading() const { return m_loading; }
  QString infoText() const { return m_info; }
  QString percentText() const { return m_percent; }
  // Where the loop is: "2 of 4", or the number of frames before the first.
  QString frameText() const;
  // The date (and time, where it has one) of the frame on the chart: "Mon,
  // Dec 21, 06:00"; empty before the first frame or for a frame without one.
  QString shownDateText() const;
  // The position bar's fill, 0 … 1.
  double barFraction() const { return m_bar; }
  int frameCount() const { return int(m_frames.size()); }
  // The loading fill, 0 … 1: frames loaded of those asked for.
  double loadFraction() const {
    return m_addresses.isEmpty() ? 0.0 : double(m_frames.size()) / double(m_addresses.size());
  }
  // The frame on the chart, -1 for the layer's own picture.
  int shownFrame() const { return m_shown; }
  MapAreaVO *animatedLayer() const { return m_layer; }

signals:
  void changed();

private:
  void updateLoadingProgress(int percent);
  void callAfterLoad();
  void loadNext();
  void onFrameLoaded(platform::Bitmap *picture);
  void startTimer();
  void tick();
  void showFrame(int index);
  void discardFrames();
  void setOwnPicturesVisible(bool on);

  QPointer<MapArea> m_map;
  // The session's: a logout may replace them while the chart screen is there.
  QPointer<Common> m_common;
  QPointer<AnimationDataRequest> m_dataRequest;
  QPointer<platform::DisplayObject> m_holder;
  platform::Timer *m_timer;
  QPointer<MapAreaVO> m_layer;
  QStringList m_addresses;
  QStringList m_stamps; // per frame, as shownDateText() gives it
  // nullptr where a frame failed: it counts in the progress and is skipped.
  std::vector<QPointer<platform::Bitmap>> m_frames;
  std::vector<QPointer<platform::DisplayObject>> m_ownPictures;
  int m_days = 1;
  double m_seconds = MIN_SECONDS;
  int m_current = 0;
  int m_shown = -1;
  int m_request = 0;
  bool m_playing = false;
  bool m_loading = false;
  QString m_info;
  QString m_percent;
  double m_bar = 0;
  qint64 m_frameBudget = FRAME_BUDGET;
  std::shared_ptr<imagedecode::Budget> m_budget;
  QSize m_frameSize; // the most a frame is decoded at
};

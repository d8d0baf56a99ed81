#pragma once

#include "SecondaryRequest.h"

// The frames of a layer animation: posts the player's choice at once (no
// probe, no offline copy) and tells the player its progress and, when the
// reply's `status` reads "true", that the frames are in Data. Any failure
// ends quietly: the player keeps its waiting text.
//
// Ownership: made by the start-up chain, a child of its session, and handed
// to each chart screen's animation player.
class AnimationDataRequest : public SecondaryRequest {
  Q_OBJECT
public:
  using SecondaryRequest::SecondaryRequest;

  // type: the layer's name, regionLayerId: its id, noOfDays: days to play.
  void sendRequest(const QString &type, const QString &regionLayerId, const QString &noOfDays);

  std::optional<QDomDocument> Data;

signals:
  // The player's updateLoadingProgress and callAfterLoad.
  void updateLoadingProgress(int percent);
  void callAfterLoad();

protected:
  QString logName() const override { return QStringLiteral("AnimationDataRequest::"); }
};

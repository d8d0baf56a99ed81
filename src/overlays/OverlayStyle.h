#pragma once

#include "platform/BitmapFilter.h"
#include "platform/TextField.h"

class MapArea;
class LatLangLabel;

namespace platform {
class DisplayObject;
}

// What the chart overlays share: the markers' label format and outline,
// and where a marker's point lies on the chart now.
namespace overlays {

// White bold Verdana, 14: the numbers of hot bites and buoys.
platform::TextFormat labelFormat();
// The hard dark outline round the white labels.
platform::BitmapFilter labelGlow();
// A field sized to its text from the left with the label look, taking no touches.
platform::TextField *labelField(const QString &text);

// The icon of the library entry named icon; for a name the library does not
// hold, the placeholder picture, so the marker stays visible and tappable.
platform::DisplayObject *iconOrPlaceholder(const QString &icon);

// The chart point of a latitude and a longitude text (0, 0 without a chart).
QPointF chartPoint(const QString &latitude, const QString &longitude);
// The chart container's current scales (1, 1 without a chart).
QPointF chartScale();
// The root of the whole screen, where cards go on top of everything.
platform::DisplayObject *screenRoot();

} // namespace overlays

#pragma once

#include "TooltipCard.h"

// The hot-bite card: the species, the date and the note, justified.
class Tooltip : public TooltipCard {
  Q_OBJECT
public:
  Tooltip(const Args &args, platform::DisplayObject *item);
};

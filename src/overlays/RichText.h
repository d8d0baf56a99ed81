#pragma once

#include <QString>

namespace overlays {

// The start of a rich text that shows its first `characters` characters as
// the reader sees them: an entity ("&gt;") is one character and a tag none,
// and the cut never falls inside either. Tags after the cut are left out.
QString richTextLeft(const QString &html, int characters);

} // namespace overlays

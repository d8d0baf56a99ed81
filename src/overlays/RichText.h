#pragma once

#include <QString>

namespace overlays {

// The start of a rich text that shows its first `characters` characters as
// the reader sees them: an entity ("&gt;") is one character and a tag none,
// and the cut never falls inside either, nor inside a character (a pair of
// UTF-16 halves, a letter and its accents). Tags after the cut are left out.
QString richTextLeft(const QString &html, int characters);

// What a rich text shows, as one line of plain text: no markup, entities as
// their characters, breaks and runs of blanks as one blank; cut after its
// first `characters` characters, never inside one.
QString richTextPlainLeft(const QString &html, int characters);

} // namespace overlays

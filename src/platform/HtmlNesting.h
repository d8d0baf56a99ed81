#pragma once

#include <QString>

namespace platform {

// Cuts HTML nested deeper than a fixed depth before QTextDocument sees it:
// its parser and layout take time that grows much faster than the nesting
// (thousands of nested tables hold the screen's thread for minutes).
// Elements are counted as they open; the tags of every element opened at
// maxDepth or deeper are left out, while their text stays, so the text runs
// on in the innermost level kept. Elements that close themselves (p, li, td,
// tr, ...) and empty ones (br, img, ...) are not counted, but the former are
// left out below the cut as well.
class HtmlNesting {
public:
  static constexpr int MAX_DEPTH = 24;

  // The HTML with what lies below maxDepth cut; *cut (if given) gets the
  // number of tags left out.
  static QString limit(const QString &html, int maxDepth = MAX_DEPTH, int *cut = nullptr);
};

} // namespace platform

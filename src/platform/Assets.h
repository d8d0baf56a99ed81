#pragma once

#include "DisplayObject.h"

#include <QString>

namespace platform {

// Layout assets: SVG pictures whose element ids are the names of their
// children. build() fills an object with a fresh copy of an asset:
// - an element with an id becomes a named child display object, placed at
//   the translation of its own transform; its unnamed content is its picture;
// - an element of class "frames" is a clip whose direct child groups are its
//   numbered frames, shown one at a time (the svg root too: the object itself);
// - a rect of class "text" is a text field placeholder: its box, fill colour
//   and data-* attributes (size, font, bold, align, autosize, multiline,
//   wrap, input, password, text) become the field's.
// Assets are read once from the resource folder :/layout and kept.
class Assets {
public:
  static bool exists(const QString &name);
  // Fills target with the asset's picture and children; false when unknown.
  static bool build(DisplayObject *target, const QString &name);
  static DisplayObject *create(const QString &name, DisplayObject *parent = nullptr);
  // Where assets are read from (a resource path or a folder), for tests.
  static void setSearchPath(const QString &path);
};

} // namespace platform

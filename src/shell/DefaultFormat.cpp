/*
 * Sets up black Verdana text formats and the fields that use them, and rebuilds layout objects by
 * name. The field makers take their format from the getters here. New fields have no parent, so
 * the caller has to place or delete them.
 */
#include "DefaultFormat.h"

#include "platform/Assets.h"

using platform::TextField;
using platform::TextFormat;

TextFormat DefaultFormat::getHeaderTextFormat() {
  TextFormat f;
  f.font = QStringLiteral("Verdana");
  f.size = 14;
  f.color = 0x000000;
  return f;
}

TextFormat DefaultFormat::getNormalTextFormat() {
  TextFormat f;
  f.font = QStringLiteral("Verdana");
  f.size = 10;
  f.color = 0x000000;
  return f;
}

TextFormat DefaultFormat::getSmallTextFormat() {
  TextFormat f;
  f.font = QStringLiteral("Verdana");
  f.size = 10;
  f.color = 0x000000;
  f.bold = false;
  f.align = TextFormat::Center;
  return f;
}

TextField *DefaultFormat::getStandardTextField(const QString &text) {
  auto *field = new TextField;
  field->setDefaultTextFormat(getNormalTextFormat());
  field->setAutoSize(TextField::FromLeft);
  field->setText(text);
  return field;
}

TextField *DefaultFormat::getSmallTextField() {
  auto *field = new TextField;
  field->setDefaultTextFormat(getSmallTextFormat());
  field->setAutoSize(TextField::FromLeft);
  return field;
}

platform::DisplayObject *DefaultFormat::getLayoutCopy(const platform::DisplayObject *object) const {
  if (!object)
    return nullptr;
  // Only a name is passed on, so later changes to object do not reach the copy. Without a layout
  // property the object's own name serves.
  QString layout = object->property("layout").toString();
  if (layout.isEmpty())
    layout = object->name();
  return platform::Assets::create(layout);
}

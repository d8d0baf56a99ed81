#pragma once

#include "platform/TextField.h"

#include <QPointer>

// The app's text formats and text-field makers. Every call returns a record
// of its own, which the caller may change freely.
class DefaultFormat : public QObject {
  Q_OBJECT
public:
  static inline QPointer<DefaultFormat> inst;

  explicit DefaultFormat(QObject *parent = nullptr) : QObject(parent) {}

  static platform::TextFormat getHeaderTextFormat();
  static platform::TextFormat getNormalTextFormat();
  static platform::TextFormat getSmallTextFormat();

  // A field sized to its text from the left, in the normal format.
  static platform::TextField *getStandardTextField(const QString &text);
  // An empty field sized from the left, in the small format.
  static platform::TextField *getSmallTextField();
  // A fresh copy of the layout that object was made from.
  platform::DisplayObject *getLayoutCopy(const platform::DisplayObject *object) const;
};

#pragma once

#include "platform/DisplayObject.h"

namespace platform {
class TextField;
}

// The message box of the layout AlertBox: a message and the buttons Yes, No
// and Ok. Its picture has its origin at its centre and covers the screen with
// a dimmed backdrop, so a box placed at half its own size sits centred.
//
// Ownership: whoever shows it adds it to the screen root and removes it
// (removeFromParentAndDelete) when a button has been tapped.
class AlertBox : public platform::DisplayObject {
  Q_OBJECT
public:
  static constexpr int GROW_MS = 500;

  explicit AlertBox(platform::DisplayObject *parent = nullptr);

  QString message() const;
  void setMessage(const QString &text);
  // The question form (Yes and No) or the notice form (Ok).
  void askYesNo();
  void tellOk();

  // On the screen root at half its own width and height.
  void placeOnScreen();
  // From 0.2 of its size to full size in GROW_MS.
  void grow();

  platform::TextField *txtMsg() const { return m_msg; }
  platform::DisplayObject *btnYes() const { return m_yes; }
  platform::DisplayObject *btnNo() const { return m_no; }
  platform::DisplayObject *btnOk() const { return m_ok; }

signals:
  void yesTapped();
  void noTapped();
  void okTapped();

private:
  platform::DisplayObject *button(const QString &name, void (AlertBox::*tapped)());

  platform::TextField *m_msg = nullptr;
  platform::DisplayObject *m_yes = nullptr;
  platform::DisplayObject *m_no = nullptr;
  platform::DisplayObject *m_ok = nullptr;
};

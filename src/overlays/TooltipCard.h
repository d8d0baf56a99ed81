#pragma once

#include "platform/DisplayObject.h"
#include "platform/TextField.h"

#include <QPointer>

// What every modal information card has: the dimmed backdrop over the whole
// design surface (taking no touches), the white rounded card centred on it
// with an inner glow and a drop shadow, the HTML text in a fixed box (a long
// text is clipped, the card never grows), the close button at the top-right
// corner, and the one-second fade-in of the card. The HTML comes from the
// service: its field reads no file or address, and a link opens in the
// system browser only for http and https.
//
// Ownership: the card is the only child of its holder; closing the card
// removes and deletes the holder (and so the card).
class TooltipCard : public platform::DisplayObject {
  Q_OBJECT
public:
  static constexpr int SCREEN_WIDTH = 480;
  static constexpr int SCREEN_HEIGHT = 320;
  static constexpr int FADE_MS = 1000;

  // The leading arguments every card takes; text colour, arrow, direction
  // and distance are carried for the pointer tooltips and not used here.
  struct Args {
    int width = 250;
    int height = 250;
    int radius = 8;
    QString text;
    quint32 fill = 0xFFFFFF;
    quint32 textColor = 0x0A477D;
    qreal opacity = 1;
    bool arrow = true;
    QString direction = QStringLiteral("up");
    int distance = 10;
  };
  // Where each card puts its text and how it aligns it, and its glow.
  struct Look {
    QRectF textBox;
    platform::TextFormat::Align align;
    quint32 glowColor;
  };

  TooltipCard(const Args &args, platform::DisplayObject *item, const Look &look);

  const Args &args() const { return m_args; }
  platform::DisplayObject *item() const { return m_item; }
  platform::DisplayObject *backdrop() const { return m_backdrop; }
  platform::DisplayObject *card() const { return m_card; }
  platform::TextField *textField() const { return m_text; }
  platform::DisplayObject *closeButton() const { return m_close; }

  // What the close button does: closed() (the overlay that opened the card
  // clears its flag), then the holder goes.
  void close();

signals:
  void closed();

private:
  Args m_args;
  QPointer<platform::DisplayObject> m_item;
  platform::DisplayObject *m_backdrop = nullptr;
  platform::DisplayObject *m_card = nullptr;
  platform::DisplayObject *m_shape = nullptr;
  platform::TextField *m_text = nullptr;
  platform::DisplayObject *m_close = nullptr;
};

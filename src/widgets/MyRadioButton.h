#pragma once

#include "platform/DisplayObject.h"

namespace platform {
class TextField;
}

// The on/off button of one chart layer: look 1 off, look 2 on. A tap flips
// it and reports the layer's name and new state through switched(); the
// chart canvas that makes the button does the switching.
class MyRadioButton : public platform::DisplayObject {
  Q_OBJECT
public:
  MyRadioButton(const QString &id, const QString &label, platform::DisplayObject *parent = nullptr);

  QString Id() const { return m_id; }
  QString LabelText() const { return m_label; }
  void setLabelText(const QString &text);
  QString Type() const { return m_type; }
  void setType(const QString &type) { m_type = type; }
  bool Selected() const { return m_selected; }
  void setSelected(bool on);
  qreal Width = 0;
  qreal Height = 0;

  // 1 off, 2 on.
  int look() const;

signals:
  void switched(const QString &id, bool selected);

private:
  static constexpr qreal MIN_LABEL_SIZE = 8;
  void onAddedToStage();
  void showLabel();
  void onTap(const platform::PointerEvent &event);

  QString m_id;
  QString m_label;
  QString m_type;
  bool m_selected = false;
  bool m_attached = false;
  platform::DisplayObject *m_look = nullptr;
  platform::TextField *m_txtLabel = nullptr;
  qreal m_labelSize = 0;
};

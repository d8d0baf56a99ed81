#pragma once

#include "Tool.h"

#include "platform/DisplayObject.h"

#include <QDomDocument>
#include <QPointer>

class HelpRequest;

// One help item on the help overlay: its label and its help text, shown
// as a labelled button.
class HelpVO : public platform::DisplayObject {
  Q_OBJECT
public:
  HelpVO(const QString &label, const QString &tooltip, platform::DisplayObject *parent = nullptr);
  QString Label;
  QString Tooltip;
  platform::DisplayObject *button() const { return m_button; }

private:
  platform::DisplayObject *m_button;
};

// The help overlay: labelled help buttons over the chart screen at the
// places the help document gives, popping in one after the other. A tap on
// a button shows its text; a tap anywhere else hides the overlay.
//
// Ownership: one per chart screen, a child of the chart screen root;
// it owns the request for the help document.
class Help : public platform::DisplayObject, public Tool {
  Q_OBJECT
public:
  static constexpr int POP_IN_STEP_MS = 200;
  static constexpr int REDRAW_STEP_MS = 100;
  static constexpr int GROW_MS = 1000;

  explicit Help(platform::DisplayObject *parent = nullptr);

  // Shows the overlay, asking for the help document the first time.
  void activate() override;
  void deactivate() override;
  bool isActive() const override { return visibleFlag(); }
  // Fills the overlay from a help document on the first call; later calls redraw.
  void loadHelp(const QDomDocument &document);
  void redraw();

  QList<HelpVO *> items() const;
  platform::DisplayObject *textBox() const { return m_textBox; }
  // Where no help document could be had.
  bool failed() const { return m_failed; }

private:
  void fill(const QDomDocument &document);
  void popIn(HelpVO *item, int delayMs);
  void showText(HelpVO *item);

  platform::DisplayObject *m_backdrop = nullptr;
  platform::DisplayObject *m_items = nullptr;
  platform::DisplayObject *m_textBox = nullptr;
  QPointer<HelpRequest> m_request;
  bool m_filled = false;
  bool m_failed = false;
};

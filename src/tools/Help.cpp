#include "Help.h"

#include "services/HelpRequest.h"

#include "shell/DebugWindow.h"
#include "shell/Tap.h"

#include "platform/Assets.h"
#include "platform/Clock.h"
#include "platform/DocNumber.h"
#include "platform/TextField.h"
#include "platform/Tween.h"

#include <QPointer>

using platform::DisplayObject;
using platform::DocNumber;
using platform::TextField;

namespace {
constexpr qreal SCREEN_W = 480;
constexpr qreal SCREEN_H = 320;

// The item's place on the overlay; none, with the reason, when x or y is no
// usable number.
std::optional<QPointF> position(const QDomElement &item, QString *problem) {
  QPointF at;
  for (const auto &[name, set] : {std::pair{"x", &QPointF::setX}, std::pair{"y", &QPointF::setY}}) {
    const DocNumber n = DocNumber::read(item.attribute(QString::fromLatin1(name)), platform::numbers::ScreenPosition);
    // A missing coordinate is 0, as the empty text is as a number.
    if (!n.ok() && n.fault() != DocNumber::Fault::Empty) {
      *problem = QString::fromLatin1(name) + u": " + n.problem();
      return std::nullopt;
    }
    (at.*set)(n.value());
  }
  return at;
}
} // namespace

HelpVO::HelpVO(const QString &label, const QString &tooltip, DisplayObject *parent) :
    DisplayObject(parent), Label(label), Tooltip(tooltip) {
  setName(QStringLiteral("HelpVO"));
  setButtonMode(true);
  setMouseChildren(false);
  m_button = platform::Assets::create(QStringLiteral("HelpButton"), this);
  m_button->setName(QStringLiteral("HelpButton"));
  if (auto *field = m_button->child<TextField>(QStringLiteral("txtLabel")))
    field->setText(label);
}

Help::Help(DisplayObject *parent) : DisplayObject(parent) {
  setName(QStringLiteral("Help"));
  hide();
  m_backdrop = new DisplayObject(this);
  m_backdrop->setName(QStringLiteral("HelpBackdrop"));
  m_backdrop->graphics().beginFill(0x0B2A4A, 0.35);
  m_backdrop->graphics().drawRect(0, 0, SCREEN_W, SCREEN_H);
  m_backdrop->graphics().endFill();
  shell::onTap(m_backdrop, this, [this] { deactivate(); });
  m_items = new DisplayObject(this);
  m_items->setName(QStringLiteral("HelpItems"));
  m_textBox = platform::Assets::create(QStringLiteral("HelpTextBG"), this);
  m_textBox->setName(QStringLiteral("HelpText"));
  m_textBox->setMouseEnabled(false);
  m_textBox->setMouseChildren(false);
  m_textBox->hide();
}

void Help::activate() {
  // The overlay covers the whole screen, whatever the chart root's offset.
  if (DisplayObject *root = parentObject()) {
    setPos(root->mapFromScene(QPointF(0, 0)));
    root->raiseToTop(this);
  }
  show();
  if (m_filled) {
    redraw();
    return;
  }
  if (!m_request) {
    m_request = new HelpRequest(this);
    connect(m_request, &HelpRequest::helpLoaded, this, [this] {
      if (m_request && m_request->MapXml)
        loadHelp(*m_request->MapXml);
      else
        m_failed = true;
    });
  }
  m_failed = false;
  m_request->fetch();
}

void Help::deactivate() {
  if (!isVisible())
    return;
  hide();
  m_textBox->hide();
}

QList<HelpVO *> Help::items() const {
  QList<HelpVO *> out;
  for (DisplayObject *c : m_items->children())
    if (auto *item = qobject_cast<HelpVO *>(c))
      out << item;
  return out;
}

void Help::loadHelp(const QDomDocument &document) {
  if (m_filled) {
    redraw();
    return;
  }
  fill(document);
}

void Help::fill(const QDomDocument &document) {
  m_filled = true;
  int i = 0;
  for (QDomElement e = document.documentElement().firstChildElement(QStringLiteral("item")); !e.isNull();
       e = e.nextSiblingElement(QStringLiteral("item"))) {
    QString problem;
    const std::optional<QPointF> at = position(e, &problem);
    if (!at) {
      DebugWindow::write(u"\nHelp::fill::item \"" + e.attribute(QStringLiteral("name")) + u"\" skipped: " + problem);
      continue;
    }
    auto *item = new HelpVO(e.attribute(QStringLiteral("name")), e.attribute(QStringLiteral("text")), m_items);
    // Kept on screen: a button placed near the right or bottom edge still shows whole.
    const QRectF size = item->button()->getBounds(item);
    item->setPos(std::clamp(at->x(), 0.0, SCREEN_W - size.width()), std::clamp(at->y(), 0.0, SCREEN_H - size.height()));
    shell::onTap(item, this, [this, item] { showText(item); });
    item->hide();
    popIn(item, POP_IN_STEP_MS * i++);
  }
}

void Help::redraw() {
  show();
  m_textBox->hide();
  const QList<HelpVO *> all = items();
  for (int i = 1; i < all.size(); ++i) {
    all[i]->hide();
    popIn(all[i], REDRAW_STEP_MS * i);
  }
}

void Help::popIn(HelpVO *item, int delayMs) {
  QPointer<HelpVO> target(item);
  platform::Clock::delay(delayMs, this, [target] {
    if (!target)
      return;
    target->setScaleXY(0.5);
    target->show();
    platform::Tween::animate(target, platform::Tween::ScaleX, 0.5, 1, GROW_MS);
    platform::Tween::animate(target, platform::Tween::ScaleY, 0.5, 1, GROW_MS);
  });
}

void Help::showText(HelpVO *item) {
  if (auto *field = m_textBox->child<TextField>(QStringLiteral("txtHelp")))
    field->setHtmlText(QStringLiteral("<b>") + item->Tooltip.toHtmlEscaped() + QStringLiteral("</b>"));
  const QRectF box = m_textBox->getBounds(this);
  const QRectF button = item->getBounds(this);
  qreal y = button.bottom() + 4;
  if (y + box.height() > SCREEN_H)
    y = button.top() - 4 - box.height();
  m_textBox->setPos(std::clamp(button.left(), 0.0, SCREEN_W - box.width()), std::max<qreal>(0, y));
  m_textBox->show();
  raiseToTop(m_textBox);
}

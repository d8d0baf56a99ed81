/*
 * Runs a loading panel built from a layout, whose title, spinner and Retry button may be absent,
 * so the code checks for each before using it. The message field is made here and is present from
 * construction on. A failed step hands offerRetry() a callback, which stays stored until a tap or
 * hideRetry() clears it. Offering again replaces the earlier callback.
 */
#include "PreloaderLoading.h"

#include "Tap.h"

#include "platform/Assets.h"
#include "platform/Stage.h"
#include "platform/TextField.h"

using platform::TextField;

namespace preloader {

namespace {
constexpr int SPINNER_LAST_FRAME = 25;
}

Loading::Loading(platform::DisplayObject *parent) : DisplayObject(parent) {
  setName(QStringLiteral("Loading"));
  platform::Assets::build(this, QStringLiteral("LoadingBG"));
  m_title = child<TextField>(QStringLiteral("loadingText"));
  m_spinner = childByName(QStringLiteral("RoundMC"));
  // The message line grows from its centre under the title, in its format.
  m_message = new TextField(this);
  m_message->setName(QStringLiteral("txtMessage"));
  m_message->setMultiline(true);
  m_message->setWordWrap(true); // long error lines wrap inside the panel
  qreal width = m_title ? m_title->fieldWidth() : 200;
  m_message->setFieldSize(width, 20);
  if (m_title)
    m_message->setDefaultTextFormat(m_title->defaultTextFormat());
  m_message->setAutoSize(TextField::FromCenter);
  // Positions count from the panel's origin: a width of 200 puts the left edge at -100, 20 below
  // the title.
  m_message->setPos(-width / 2, (m_title ? m_title->y() : 0) + 20);
  m_retry = childByName(QStringLiteral("btnRetry"));
  if (m_retry) {
    m_retry->hide();
    m_retry->setMouseChildren(false);
    shell::onTap(m_retry, this, &Loading::onRetry_TEH);
  }
  connect(this, &DisplayObject::addedToStage, this, &Loading::placeOnScreen);
  if (scene())
    placeOnScreen();
}

void Loading::placeOnScreen() { setPos(platform::Stage::WIDTH / 2.0, platform::Stage::HEIGHT / 2.0); }

QString Loading::LoadingText() const { return m_title ? m_title->text() : QString(); }

void Loading::setLoadingText(const QString &text) {
  if (m_title)
    m_title->setText(text);
}

QString Loading::Message() const { return m_message->text(); }

void Loading::setMessage(const QString &text) {
  m_message->setText(text);
  // Keep the line centred under the title however long the text grows.
  m_message->setX(-m_message->fieldWidth() / 2);
  emit messageChanged(text);
}

void Loading::show() {
  // Restarts the spinner from its first frame; hide() parks it on frame 25 so it does not keep
  // running unseen.
  if (m_spinner)
    m_spinner->gotoAndPlay(1);
  DisplayObject::show();
}

void Loading::hide() {
  if (m_spinner)
    m_spinner->gotoAndStop(SPINNER_LAST_FRAME);
  DisplayObject::hide();
}

void Loading::message(const QString &text) {
  if (inst)
    inst->setMessage(text);
}

void Loading::offerRetry(QObject *context, std::function<void()> again) {
  m_retryContext = context;
  m_again = std::move(again);
  if (m_retry) {
    raiseToTop(m_retry);
    m_retry->show();
  }
}

void Loading::hideRetry() {
  m_again = nullptr;
  m_retryContext = nullptr;
  if (m_retry)
    m_retry->hide();
}

bool Loading::retryOffered() const { return m_retry && m_retry->visibleFlag() && m_again; }

void Loading::onRetry_TEH() {
  if (!retryOffered())
    return;
  // The callback is taken out and the context checked first, since hideRetry() clears both. Hiding
  // comes before the call because the callback may fail and offer Retry again, which a later hide
  // would undo.
  auto again = std::move(m_again);
  bool contextAlive = !m_retryContext.isNull();
  hideRetry();
  if (contextAlive)
    again();
}

} // namespace preloader

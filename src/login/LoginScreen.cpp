#include "LoginScreen.h"

#include "CredentialStore.h"
#include "RememberedLogin.h"

#include "services/Paths.h"
#include "services/XmlDocument.h"

#include "shell/DebugWindow.h"
#include "shell/Events.h"

#include "platform/Assets.h"
#include "platform/Clock.h"
#include "platform/Http.h"
#include "platform/TextField.h"

using platform::DisplayObject;
using platform::Http;
using platform::HttpReply;
using platform::PointerEvent;
using platform::TextField;

namespace {
constexpr int UNTICKED = 1;
constexpr int TICKED = 2;
} // namespace

LoginScreen::LoginScreen(DisplayObject *parent) : DisplayObject(parent) {
  setName(QStringLiteral("LoginScreen"));
  platform::Assets::build(this, QStringLiteral("LoginWindow"));
  m_user = child<TextField>(QStringLiteral("unTxt"));
  m_pass = child<TextField>(QStringLiteral("pwTxt"));
  m_msg = child<TextField>(QStringLiteral("msgTxt"));
  m_forgot = child<TextField>(QStringLiteral("forgotPwdTxt"));
  m_manage = child<TextField>(QStringLiteral("manageTxt"));
  m_check = childByName(QStringLiteral("chkBx"));

  onTap(childByName(QStringLiteral("lgnBtn")), &LoginScreen::onLoginClick_TEH);
  onTap(childByName(QStringLiteral("rstBtn")), &LoginScreen::onResetClick_TEH);
  onTap(childByName(QStringLiteral("appBtn")), &LoginScreen::onOfflineClick_TEH);
  onTap(m_check, &LoginScreen::onRememberClick_TEH);
  if (m_check)
    m_check->gotoAndStop(UNTICKED);

  if (m_user) {
    m_user->setText(USERNAME_PLACEHOLDER);
    connect(m_user, &TextField::focusIn, this, &LoginScreen::onUserFocusIn_EH);
    connect(m_user, &TextField::focusOut, this, &LoginScreen::onUserFocusOut_EH);
    connect(m_user, &TextField::entered, this, [this] { onEnter_EH(m_user); });
  }
  m_password = PASSWORD_PLACEHOLDER;
  if (m_pass) {
    connect(m_pass, &TextField::focusIn, this, &LoginScreen::onPasswordFocusIn_EH);
    connect(m_pass, &TextField::focusOut, this, &LoginScreen::onPasswordFocusOut_EH);
    connect(m_pass, &TextField::changed, this, &LoginScreen::onPasswordChanged_EH);
    connect(m_pass, &TextField::entered, this, [this] { onEnter_EH(m_pass); });
  }
  showPasswordStars();
  setTextSize(m_user, TEXT_SIZE);
  setTextSize(m_pass, TEXT_SIZE);
  if (m_msg)
    m_msg->setMouseEnabled(false);

  if (m_forgot)
    m_forgot->hide();
  if (m_manage)
    m_manage->hide();
  requestRegistrationFlag();
  readRememberedLogin();
}

LoginScreen::~LoginScreen() = default;

QUrl LoginScreen::loginAddress(const QString &user, const QString &password) {
  QUrl url = Http::toUrl(Paths::SERVICE_FOLDER() + u"login.php");
  // The service reads both values percent-decoded; toPercentEncoding leaves
  // only unreserved characters, so '&', '=', '+' and '#' cannot cut the query.
  url.setQuery(u"user=" + QString::fromLatin1(QUrl::toPercentEncoding(user)) + u"&pass=" +
                   QString::fromLatin1(QUrl::toPercentEncoding(password)),
               QUrl::StrictMode);
  return url;
}

bool LoginScreen::loginPending() const { return !m_login.isNull(); }

bool LoginScreen::isRemembering() const { return m_check && m_check->currentFrame() == TICKED; }

void LoginScreen::onTap(DisplayObject *button, void (LoginScreen::*handler)()) {
  if (!button)
    return;
  button->setMouseChildren(false);
  button->setButtonMode(true);
  // The form reacts to taps in both run modes.
  auto call = [this, handler](const PointerEvent &) { (this->*handler)(); };
  connect(button, &DisplayObject::touchTap, this, call);
  connect(button, &DisplayObject::click, this, call);
}

void LoginScreen::setTextSize(TextField *field, qreal size) {
  if (!field)
    return;
  platform::TextFormat format = field->defaultTextFormat();
  format.size = size;
  field->setTextFormat(format);
}

void LoginScreen::showPasswordStars() {
  // Stars stand for a password that is really held; the placeholder reads
  // as itself, as the user name's does.
  if (m_pass)
    m_pass->setText(m_password == PASSWORD_PLACEHOLDER ? PASSWORD_PLACEHOLDER : stars(m_password));
}

void LoginScreen::notRemembered() {
  if (m_check)
    m_check->gotoAndStop(UNTICKED);
  if (m_msg)
    m_msg->setText(NOT_REMEMBERED_MESSAGE);
}

void LoginScreen::onUserFocusIn_EH() {
  if (m_user->text() == USERNAME_PLACEHOLDER)
    m_user->setText(QString());
  setTextSize(m_user, TEXT_SIZE);
}

void LoginScreen::onUserFocusOut_EH() {
  if (m_user->text().isEmpty())
    m_user->setText(USERNAME_PLACEHOLDER);
  setTextSize(m_user, TEXT_SIZE);
}

void LoginScreen::onPasswordFocusIn_EH() {
  m_userTypedPassword = true;
  m_pass->setText(m_password == PASSWORD_PLACEHOLDER ? QString() : m_password);
  setTextSize(m_pass, TEXT_SIZE);
  m_pass->setDisplayAsPassword(true);
}

void LoginScreen::onPasswordFocusOut_EH() {
  m_pass->setDisplayAsPassword(false);
  if (m_pass->text().isEmpty())
    m_pass->setText(PASSWORD_PLACEHOLDER);
  m_password = m_pass->text();
  showPasswordStars();
  setTextSize(m_pass, TEXT_SIZE);
}

void LoginScreen::onPasswordChanged_EH() { m_password = m_pass->text(); }

void LoginScreen::onEnter_EH(TextField *field) {
  // Focus out first, so the password is kept and shown as stars again.
  field->clearFocus();
  onLoginClick_TEH();
}

void LoginScreen::onResetClick_TEH() {
  if (m_pass)
    m_pass->setDisplayAsPassword(false);
  if (m_user)
    m_user->setText(USERNAME_PLACEHOLDER);
  m_password = PASSWORD_PLACEHOLDER;
  showPasswordStars();
}

void LoginScreen::onOfflineClick_TEH() { Events::dispatch(this, UIEvent(UIEvent::OFFLINE_LOGIN_ACTIVE)); }

void LoginScreen::onRememberClick_TEH() {
  if (m_check)
    m_check->gotoAndStop(isRemembering() ? UNTICKED : TICKED);
}

void LoginScreen::onLoginClick_TEH() {
  // One login at a time; a second tap while waiting would only race the first.
  if (m_login)
    return;
  if (m_pass) {
    QString shown = m_pass->text();
    if (shown != stars(m_password) && shown != PASSWORD_PLACEHOLDER) {
      m_password = shown;
      m_pass->setDisplayAsPassword(true);
    }
  }
  if (m_msg)
    m_msg->setText(QString());
  QString user = m_user ? m_user->text() : USERNAME_PLACEHOLDER;
  m_login = Http::get(loginAddress(user, m_password), {}, this);
  connect(m_login, &HttpReply::finished, this, &LoginScreen::onLoginReply_EH);
}

void LoginScreen::onLoginReply_EH() {
  HttpReply *reply = m_login;
  m_login = nullptr;
  if (!reply)
    return;
  reply->deleteLater();
  std::optional<QDomDocument> doc;
  if (reply->ok())
    doc = xmldoc::parse(reply->body());
  if (!doc) {
    // No usable reply: the screen stays as it is, with a word why nothing happened.
    DebugWindow::write(QStringLiteral("\nLoginScreen::onLoginReply_EH::no usable reply"));
    if (m_msg)
      m_msg->setText(NO_REPLY_MESSAGE);
    return;
  }
  QDomElement root = doc->documentElement();
  if (m_msg)
    m_msg->setText(root.firstChildElement(QStringLiteral("message")).text());
  if (root.firstChildElement(QStringLiteral("status")).text() == u"success") {
    QString user = m_user ? m_user->text() : QString();
    if (isRemembering())
      remember(user);
    else
      forget(user);
  }
  Events::dispatch(this, UIEvent(UIEvent::LOGIN_AUTH_STATUS, nullptr, QVariant::fromValue(*doc)));
}

void LoginScreen::remember(const QString &user) {
  RememberedLogin::write(user);
  QString previous = m_rememberedUser;
  m_rememberedUser = user;
  CredentialStore::write(user, m_password, this, [this](bool ok) {
    // auth.xml keeps the name: the next start finds no password for it and
    // says so again.
    if (!ok)
      notRemembered();
    emit loginRemembered(ok);
  });
  // A different user's password is no longer anybody's remembered login.
  if (!previous.isEmpty() && previous != user)
    CredentialStore::remove(previous, nullptr, {});
}

void LoginScreen::forget(const QString &user) {
  RememberedLogin::write(QString());
  QString previous = m_rememberedUser;
  m_rememberedUser.clear();
  if (!previous.isEmpty() && previous != user)
    CredentialStore::remove(previous, nullptr, {});
  CredentialStore::remove(user, this, [this](bool ok) { emit loginRemembered(ok); });
}

void LoginScreen::requestRegistrationFlag() {
  m_register = Http::get(Http::toUrl(Paths::SERVICE_FOLDER() + u"regyn.php"), {}, this);
  connect(m_register, &HttpReply::finished, this, &LoginScreen::onRegisterReply_EH);
}

void LoginScreen::onRegisterReply_EH() {
  HttpReply *reply = m_register;
  m_register = nullptr;
  if (!reply)
    return;
  reply->deleteLater();
  if (!reply->ok())
    return;
  std::optional<QDomDocument> doc = xmldoc::parse(reply->body());
  if (!doc)
    return;
  if (doc->documentElement().firstChildElement(QStringLiteral("show_register")).text() == u"1") {
    if (m_forgot)
      m_forgot->show();
    if (m_manage)
      m_manage->show();
  }
}

void LoginScreen::readRememberedLogin() {
  std::optional<RememberedLogin> stored = RememberedLogin::read();
  auto settled = [this] {
    showPasswordStars();
    setTextSize(m_user, TEXT_SIZE);
    setTextSize(m_pass, TEXT_SIZE);
    platform::Clock::delay(0, this, [this] { emit rememberedLoginRead(); });
  };
  if (!stored || stored->username.isEmpty()) {
    if (stored) {
      if (m_user)
        m_user->setText(USERNAME_PLACEHOLDER);
      m_password = PASSWORD_PLACEHOLDER;
      // A password nobody's name goes with is not kept in the clear either.
      if (!stored->password.isEmpty())
        RememberedLogin::write(QString());
    }
    settled();
    return;
  }
  if (m_check)
    m_check->gotoAndStop(TICKED);
  if (m_user)
    m_user->setText(stored->username);
  m_rememberedUser = stored->username;
  if (!stored->password.isEmpty()) {
    m_password = stored->password;
    migrateLegacyPassword(stored->username, stored->password);
    settled();
    return;
  }
  CredentialStore::read(stored->username, this, [this, settled](std::optional<QString> password) {
    // What the user typed meanwhile wins over the remembered password.
    if (password && !m_userTypedPassword)
      m_password = *password;
    if (!password)
      notRemembered();
    if (!m_userTypedPassword)
      settled();
    else
      emit rememberedLoginRead();
  });
}

void LoginScreen::migrateLegacyPassword(const QString &user, const QString &password) {
  // Older versions kept the password in auth.xml. It moves into the secret
  // store, and the file keeps only the user name either way: this version
  // never leaves a password in a file.
  CredentialStore::write(user, password, nullptr, [](bool ok) {
    // Unless a login has rewritten the file meanwhile.
    std::optional<RememberedLogin> now = RememberedLogin::read();
    if (now && !now->password.isEmpty())
      RememberedLogin::write(now->username);
    DebugWindow::write(ok ? QStringLiteral("\nLoginScreen::migrate::password moved to the secret store")
                          : QStringLiteral("\nLoginScreen::migrate::password dropped from auth.xml, not remembered"));
  });
}

#pragma once

#include "platform/DisplayObject.h"

#include <QPointer>
#include <QUrl>

namespace platform {
class HttpReply;
class TextField;
} // namespace platform

// The login form on the layout LoginWindow. Sends "loginauthstatus" with the
// reply document after every login reply, and "offlineloginactive" when the
// user goes on offline. The password is kept here as its own text (the field
// mostly shows stars) and never reaches a diagnostic line.
//
// Ownership: Main creates it, adds it to the application root and removes it
// when the chain goes on; its requests are its children.
class LoginScreen : public platform::DisplayObject {
  Q_OBJECT
public:
  static inline const QString USERNAME_PLACEHOLDER = QStringLiteral("Username");
  static inline const QString PASSWORD_PLACEHOLDER = QStringLiteral("Password");
  // Placeholders and typed text alike: typed text at half this size is too
  // small to read back on a phone.
  static constexpr qreal TEXT_SIZE = 12;
  // Shown when the login request gets no usable reply.
  static inline const QString NO_REPLY_MESSAGE = QStringLiteral("No reply from the server. Please try again.");
  // Shown when the secret store refused the password, or holds none for the
  // remembered user name.
  static inline const QString NOT_REMEMBERED_MESSAGE = QStringLiteral("Password not remembered: no keyring");

  explicit LoginScreen(platform::DisplayObject *parent = nullptr);
  ~LoginScreen() override;

  // The login script's address: both values percent-encoded.
  static QUrl loginAddress(const QString &user, const QString &password);
  static QString stars(const QString &text) { return QString(text.size(), QChar(u'*')); }

  bool isRemembering() const;
  bool loginPending() const;

signals:
  // The remembered login has been read (including the secret store).
  void rememberedLoginRead();
  // After a successful login: auth.xml is written and the secret store has
  // answered; ok is whether the store did what was asked.
  void loginRemembered(bool ok);

private:
  void onUserFocusIn_EH();
  void onUserFocusOut_EH();
  void onPasswordFocusIn_EH();
  void onPasswordFocusOut_EH();
  void onPasswordChanged_EH();
  void onEnter_EH(platform::TextField *field);
  void onLoginClick_TEH();
  void onResetClick_TEH();
  void onOfflineClick_TEH();
  void onRememberClick_TEH();
  void onLoginReply_EH();
  void onRegisterReply_EH();

  void requestRegistrationFlag();
  void readRememberedLogin();
  void migrateLegacyPassword(const QString &user, const QString &password);
  void remember(const QString &user);
  void forget(const QString &user);
  void setTextSize(platform::TextField *field, qreal size);
  void showPasswordStars();
  void notRemembered();
  void onTap(platform::DisplayObject *button, void (LoginScreen::*handler)());

  platform::TextField *m_user = nullptr;
  platform::TextField *m_pass = nullptr;
  platform::TextField *m_msg = nullptr;
  platform::TextField *m_forgot = nullptr;
  platform::TextField *m_manage = nullptr;
  platform::DisplayObject *m_check = nullptr;
  QString m_password;
  // The user name whose password the secret store holds, from auth.xml.
  QString m_rememberedUser;
  bool m_userTypedPassword = false;
  QPointer<platform::HttpReply> m_login;
  QPointer<platform::HttpReply> m_register;
};

#include "RequestPage.h"

#include "XmlDocument.h"

#include "shell/DebugWindow.h"
#include "shell/Events.h"

#include "platform/Clock.h"
#include "platform/Http.h"

RequestPage::RequestPage(const QString &address, const FormVariables &variables, const QString &label,
                         const QString &completionType, platform::DisplayObject *parent) :
    DisplayObject(parent),
    m_address(address), m_variables(variables), m_label(label), m_type(completionType) {
  setName(QStringLiteral("RequestPage"));
  setMouseEnabled(false);
  setMouseChildren(false);
  connect(this, &DisplayObject::addedToStage, this, &RequestPage::onAddedToStage_EH);
}

RequestPage::~RequestPage() = default;

void RequestPage::onAddedToStage_EH() {
  if (m_started)
    return;
  m_started = true;
  platform::Clock::delay(SEND_DELAY_MS, this, [this] { send(); });
}

void RequestPage::send() {
  m_reply = platform::Http::post(platform::Http::toUrl(m_address), m_variables, {}, this);
  connect(m_reply, &platform::HttpReply::finished, this, &RequestPage::onReply_EH);
}

void RequestPage::onReply_EH() {
  platform::HttpReply *reply = m_reply;
  m_reply = nullptr;
  reply->deleteLater();
  if (!reply->ok()) {
    DebugWindow::write(u"\nRequestPage::onIOError_EH::" + reply->errorString());
    complete();
    return;
  }
  QString error;
  m_data = xmldoc::parse(reply->body(), &error);
  if (!m_data)
    DebugWindow::write(u"\nRequestPage::extractData_EH::" + error + u" :: " +
                       platform::Http::displayAddress(reply->url()));
  complete();
}

void RequestPage::complete() {
  if (m_type.isEmpty())
    return;
  QVariant data = m_data ? QVariant::fromValue(*m_data) : QVariant();
  Events::dispatch(this, UIEvent(m_type, this, data));
}

#include "RequestPage.h"

#include "shell/DebugWindow.h"

#include "platform/Clock.h"
#include "platform/Http.h"

RequestPage::RequestPage(const QString &address, const FormVariables &variables, const QString &label,
                         const QString &completionType, platform::DisplayObject *parent) :
    DocumentRequest(QStringLiteral("RequestPage"), address, label, completionType, parent),
    m_variables(variables) {}

RequestPage::~RequestPage() = default;

void RequestPage::begin() {
  platform::Clock::delay(SEND_DELAY_MS, this, [this] {
    watch(platform::Http::post(platform::Http::toUrl(address()), m_variables, {}, this));
  });
}

void RequestPage::onReply(platform::HttpReply *reply) {
  QString error;
  if (!reply->ok())
    DebugWindow::write(u"\nRequestPage::onIOError_EH::" + reply->errorString());
  else if (!take(reply, &error))
    DebugWindow::write(u"\nRequestPage::extractData_EH::" + error + u" :: " +
                       platform::Http::displayAddress(reply->url()));
  complete();
}

#include "ReadXml.h"

#include "Paths.h"

#include "shell/PreloaderLoading.h"

#include "platform/Http.h"

#include <QLocale>

ReadXml::ReadXml(const QString &address, const QString &label, const QString &completionType,
                 platform::DisplayObject *parent) :
    DocumentRequest(QStringLiteral("ReadXml"), address, label, completionType, parent) {}

ReadXml::~ReadXml() = default;

void ReadXml::request() {
  m_requested = address() + u"?rnd=" + Paths::randomNumber();
  platform::HttpReply *reply = platform::Http::get(platform::Http::toUrl(m_requested), {}, this);
  connect(reply, &platform::HttpReply::progress, this, &ReadXml::onProgress_EH);
  watch(reply);
}

void ReadXml::retry() {
  if (!inFlight())
    request();
}

void ReadXml::onProgress_EH(qint64 received, qint64 total) {
  if (total > 0)
    preloader::Loading::message(u"Loading progress::" + QString::number(double(received) / double(total) * 100.0, 'g',
                                                                        QLocale::FloatingPointShortest));
}

void ReadXml::onReply(platform::HttpReply *reply) {
  if (!reply->ok()) {
    Input_EH(reply->errorString());
    return;
  }
  preloader::Loading::message(QStringLiteral("Loading progress::extractData_EH"));
  preloader::Loading::message(u"ReadXML :: CallBackFunction :: " + completionType());
  QString error;
  if (!take(reply, &error)) {
    Input_EH(error);
    return;
  }
  if (completionType().isEmpty())
    return;
  preloader::Loading::message(u"Loading progress::... " + completionType());
  complete();
}

void ReadXml::Input_EH(const QString &error) {
  preloader::Loading::message(u"ReadXml::Input_EH::" + error);
  emit failed(error);
  if (m_offerRetry && preloader::Loading::inst)
    preloader::Loading::inst->offerRetry(this, [this] { retry(); });
}

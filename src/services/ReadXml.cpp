#include "ReadXml.h"

#include "Paths.h"
#include "XmlDocument.h"

#include "shell/Events.h"
#include "shell/PreloaderLoading.h"

#include "platform/Http.h"

#include <QLocale>

ReadXml::ReadXml(const QString &address, const QString &label, const QString &completionType,
                 platform::DisplayObject *parent) :
    DisplayObject(parent),
    m_address(address), m_label(label), m_type(completionType) {
  setName(QStringLiteral("ReadXml"));
  setMouseEnabled(false);
  setMouseChildren(false);
  connect(this, &DisplayObject::addedToStage, this, &ReadXml::onAddedToStage_EH);
}

ReadXml::~ReadXml() = default;

void ReadXml::onAddedToStage_EH() {
  if (m_started)
    return;
  m_started = true;
  m_requested = m_address + u"?rnd=" + Paths::randomNumber();
  m_reply = platform::Http::get(platform::Http::toUrl(m_requested), {}, this);
  connect(m_reply, &platform::HttpReply::progress, this, &ReadXml::onProgress_EH);
  connect(m_reply, &platform::HttpReply::finished, this, &ReadXml::extractData_EH);
}

void ReadXml::onProgress_EH(qint64 received, qint64 total) {
  if (total > 0)
    preloader::Loading::message(u"Loading progress::" + QString::number(double(received) / double(total) * 100.0, 'g',
                                                                        QLocale::FloatingPointShortest));
}

void ReadXml::extractData_EH() {
  platform::HttpReply *reply = m_reply;
  m_reply = nullptr;
  reply->deleteLater();
  if (!reply->ok()) {
    Input_EH(reply->errorString());
    return;
  }
  preloader::Loading::message(QStringLiteral("Loading progress::extractData_EH"));
  preloader::Loading::message(u"ReadXML :: CallBackFunction :: " + m_type);
  QString error;
  m_data = xmldoc::parse(reply->body(), &error);
  if (!m_data) {
    Input_EH(error);
    return;
  }
  if (m_type.isEmpty())
    return;
  preloader::Loading::message(u"Loading progress::... " + m_type);
  Events::dispatch(this, UIEvent(m_type, this, QVariant::fromValue(*m_data)));
}

void ReadXml::Input_EH(const QString &error) {
  preloader::Loading::message(u"ReadXml::Input_EH::" + error);
  emit failed(error);
}

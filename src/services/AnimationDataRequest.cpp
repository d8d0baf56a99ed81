#include "AnimationDataRequest.h"

#include "Paths.h"

void AnimationDataRequest::sendRequest(const QString &type, const QString &regionLayerId, const QString &noOfDays) {
  post(
      Paths::ANIMATION_DATA_REQUEST_PAGE(),
      {{QStringLiteral("type"), type},
       {QStringLiteral("regionlayerid"), regionLayerId},
       {QStringLiteral("noofdays"), noOfDays}},
      [this](int percent) { emit updateLoadingProgress(percent); },
      [this](std::optional<QDomDocument> document) {
        if (!document)
          return;
        Data = std::move(document);
        if (Data->documentElement().firstChildElement(QStringLiteral("status")).text() == u"true")
          emit callAfterLoad();
      });
}

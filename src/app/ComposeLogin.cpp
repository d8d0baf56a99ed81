#include "Composition.h"

#include "login/LoginScreen.h"
#include "login/Region.h"
#include "services/MapRequest.h"

#include "shell/Global.h"

namespace {
// The chooser tells the start-up chain where it is; it knows nothing of it.
void connectRegion(Region *region) {
  QObject::connect(region, &Region::listShown, region, [] {
    if (Global::main)
      Global::main->removeLoading();
  });
  QObject::connect(region, &Region::regionChosen, region, [] {
    if (Global::main)
      Global::main->loadUI();
  });
  QObject::connect(region, &Region::closedAfterChoice, region, [] {
    if (Global::main)
      Global::main->readRegionXML();
  });
}
} // namespace

void composeLogin(StartupParts &parts, const SessionObjects &objects) {
  parts.makeLoginScreen = [] { return new LoginScreen; };
  parts.makeRegionChooser = [] {
    auto *region = new Region;
    connectRegion(region);
    return region;
  };
  parts.createSharedInstances.push_back([objects](QObject *session) {
    auto *request = new MapRequest(session);
    objects->mapRequest = request;
    // The chooser of the moment, which a logout replaces.
    QObject::connect(request, &MapRequest::showRegionAgain, request, [] {
      if (Region::inst)
        Region::inst->showRegionAgain();
    });
  });
  parts.sendMapRequest = [objects] { objects->mapRequest->sendRequest(); };
}

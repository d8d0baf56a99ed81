#include "Composition.h"

#include "login/LoginScreen.h"
#include "login/Region.h"
#include "services/MapRequest.h"

void composeLogin(StartupParts &parts) {
  parts.makeLoginScreen = [] { return new LoginScreen; };
  parts.makeRegionChooser = [] { return new Region; };
  parts.createSharedInstances.push_back([](QObject *session) {
    auto *request = new MapRequest(session);
    MapRequest::inst = request;
    // The chooser of the moment, which a logout replaces.
    QObject::connect(request, &MapRequest::showRegionAgain, request, [] {
      if (Region::inst)
        Region::inst->showRegionAgain();
    });
  });
  parts.sendMapRequest = [] {
    if (MapRequest::inst)
      MapRequest::inst->sendRequest();
  };
}

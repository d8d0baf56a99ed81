#include "Composition.h"

#include "services/AnimationDataRequest.h"
#include "services/InternetConnection.h"
#include "services/ManageFile.h"
#include "services/Paths.h"
#include "services/ReadConfig.h"

#include "shell/CssStyle.h"
#include "shell/LibraryMethod.h"
#include "shell/LoadLibrary.h"

#include <QPointer>

#include <memory>

void composeServices(StartupParts &parts, const SessionObjects &objects) {
  // The session of the current draw(), for the parts made later in the chain.
  auto session = std::make_shared<QPointer<QObject>>();

  parts.createSharedInstances.push_back([session, objects](QObject *s) {
    *session = s;
    ManageFile::inst = new ManageFile(s);
    LibraryMethod::inst = new LibraryMethod(s);
    // The animation player's request; the player comes with the tools.
    objects->animationData = new AnimationDataRequest(s);
  });

  parts.makeProbe = [] {
    auto *probe = new InternetConnection;
    probe->init();
    return probe;
  };

  parts.loadCss = [session] {
    if (CssStyle::inst)
      delete CssStyle::inst;
    auto *css = new CssStyle(session->data());
    CssStyle::inst = css;
    css->setStore(
        {[] { return ManageFile::inst ? ManageFile::inst->readTextFile(Paths::OFFLINE_CSS_FILENAME) : QString(); },
         [](const QString &text) {
           if (ManageFile::inst)
             ManageFile::inst->saveXMLFile(Paths::OFFLINE_CSS_FILENAME, std::nullopt, text);
         }});
    css->load(Paths::CSS_PATH());
  };

  parts.makeConfigLoader = [] {
    auto *loader = new ReadConfig;
    ReadConfig::inst = loader;
    return loader;
  };

  parts.loadLibrary = [] { LoadLibrary library; };
}

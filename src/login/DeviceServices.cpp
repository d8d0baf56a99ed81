#include "DeviceServices.h"

#include <QCoreApplication>
#include <QSysInfo>

namespace {
std::function<void()> &closeHandler() {
  static std::function<void()> handler;
  return handler;
}
} // namespace

void DeviceServices::closeApplication() {
  if (closeHandler())
    closeHandler()();
  else
    QCoreApplication::quit();
}

void DeviceServices::setCloseHandler(std::function<void()> handler) { closeHandler() = std::move(handler); }

bool DeviceServices::isArm() { return QSysInfo::currentCpuArchitecture().startsWith(u"arm"); }

void DeviceServices::keepAwake() {
  // The desktop build has no wake lock to ask for; phone builds add theirs here.
}

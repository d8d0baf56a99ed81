/*
 * Keeps the launch parameters in one process-wide table; they must be set before an instance is
 * built, since the constructor reads regionId from it just once.
 */
#include "FlashVariable.h"

namespace {
QHash<QString, QString> &parameters() {
  static QHash<QString, QString> p;
  return p;
}
} // namespace

FlashVariable::FlashVariable(QObject *parent) : QObject(parent), regionId(DEFAULT_REGION_ID) {
  auto it = parameters().constFind(QStringLiteral("regionid"));
  if (it != parameters().constEnd())
    regionId = *it;
}

void FlashVariable::setLaunchParameters(const QHash<QString, QString> &p) { parameters() = p; }

QHash<QString, QString> FlashVariable::launchParameters() { return parameters(); }

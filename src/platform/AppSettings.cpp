#include "AppSettings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace platform {

namespace {
QString g_siteUrl;
QString g_storeRoot;
QString g_positionSource;
qint64 g_storeBudget = AppSettings::DEFAULT_STORE_BUDGET_BYTES;

QString choicesFile() { return QDir(AppSettings::storeRoot()).filePath(QStringLiteral("choices.ini")); }
} // namespace

QString AppSettings::siteUrl() { return g_siteUrl; }
void AppSettings::setSiteUrl(const QString &url) { g_siteUrl = url; }

QString AppSettings::storeRoot() {
  if (g_storeRoot.isEmpty())
    g_storeRoot = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  return g_storeRoot;
}

void AppSettings::setStoreRoot(const QString &path) { g_storeRoot = path; }

QString AppSettings::positionSource() { return g_positionSource; }
void AppSettings::setPositionSource(const QString &source) { g_positionSource = source; }

qint64 AppSettings::storeBudgetBytes() { return g_storeBudget; }
void AppSettings::setStoreBudgetBytes(qint64 bytes) { g_storeBudget = bytes > 0 ? bytes : DEFAULT_STORE_BUDGET_BYTES; }

QString AppSettings::choice(const QString &name, const QString &fallback) {
  return QSettings(choicesFile(), QSettings::IniFormat).value(name, fallback).toString();
}

void AppSettings::setChoice(const QString &name, const QString &value) {
  QSettings settings(choicesFile(), QSettings::IniFormat);
  settings.setValue(name, value);
  settings.sync();
}

} // namespace platform

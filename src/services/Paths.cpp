/*
 * Builds the service's addresses from the configured site address, adding a random number to the
 * page requests. The numbers are drawn once and kept for the run, so repeated calls give the same
 * address as long as the site address is unchanged, while another run very likely gives a
 * different one, which keeps caches from answering with an old reply.
 */
#include "Paths.h"

#include "platform/AppSettings.h"

#include <QLocale>
#include <QRandomGenerator>

namespace {
// One number per address, drawn together the first time the table is used.
struct Numbers {
  QString config = Paths::randomNumber();
  QString region = Paths::randomNumber();
  QString mapData = Paths::randomNumber();
  QString animation = Paths::randomNumber();
  QString tide = Paths::randomNumber();
  QString reports = Paths::randomNumber();
  QString help = Paths::randomNumber();
};
// A function-local static: built at first use, once even if several threads arrive together.
const Numbers &numbers() {
  static const Numbers n;
  return n;
}
} // namespace

// The value is at least 0 and below 1. The 'f' format avoids an exponent, and the shortest
// precision keeps just the digits needed to read the same number back, such as "0.25".
QString Paths::randomNumber() {
  double value = QRandomGenerator::global()->generateDouble();
  return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// The other addresses append to this without a separator, so the setting has to end in "/".
QString Paths::siteURL() { return platform::AppSettings::siteUrl(); }
QString Paths::INNTERCONNECTION_TEST_URL() { return siteURL(); }
QString Paths::SERVICE_FOLDER() { return siteURL() + u"service/"; }
QString Paths::ROOT_FOLDER() { return siteURL() + u"swfData/"; }
QString Paths::MAP_IMAGES() { return QString(); }
QString Paths::CSS_PATH() { return siteURL() + u"swfData/styles.css"; }
QString Paths::CONFIG_REQUEST_PAGE() { return SERVICE_FOLDER() + u"config.php?rnd= " + numbers().config; }
QString Paths::REGION_REQUEST_PAGE() { return SERVICE_FOLDER() + u"region_service.php?rnd= " + numbers().region; }
QString Paths::MAPDATA_REQUEST_PAGE() { return SERVICE_FOLDER() + u"mapdata_service.php?rnd=" + numbers().mapData; }
QString Paths::ANIMATION_DATA_REQUEST_PAGE() {
  return SERVICE_FOLDER() + u"animationdata_service.php?rnd=" + numbers().animation;
}
QString Paths::TIDEDATA_REQUEST_PAGE() { return SERVICE_FOLDER() + u"tidedata_service.php?rnd=" + numbers().tide; }
QString Paths::REPORTS_REQUEST_PAGE() { return SERVICE_FOLDER() + u"get_reports.php?rnd=" + numbers().reports; }
QString Paths::HELP_REQUEST_PAGE() { return ROOT_FOLDER() + u"xml/" + u"help.xml?rnd=" + numbers().help; }

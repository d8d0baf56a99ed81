#include "Options.h"

#include "gps/PositionSourceAddress.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace {

bool checkSiteUrl(const QString &value, QString *error) {
  QUrl url(value, QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty() ||
      !url.path().endsWith(u"chart/")) {
    *error = QStringLiteral("site URL \"%1\" must be an http or https address whose path ends in chart/").arg(value);
    return false;
  }
  return true;
}

// A folder that can be read but not written is a store all the same: the
// app then shows what it holds and keeps nothing new.
bool checkStore(const QString &value, QString *error) {
  const QFileInfo info(value);
  if (value.isEmpty() || (!info.isDir() && !QDir().mkpath(value)) || !QFileInfo(value).isReadable()) {
    *error = QStringLiteral("store folder \"%1\" cannot be created or read").arg(value);
    return false;
  }
  return true;
}

bool checkPositionSource(const QString &value, QString *error) {
  PositionSourceAddress address;
  return PositionSourceAddress::parse(value, &address, error);
}

bool addParam(const QString &value, Options *options, QString *error) {
  int eq = value.indexOf(u'=');
  if (eq <= 0) {
    *error = QStringLiteral("launch parameter \"%1\" must be NAME=VALUE").arg(value);
    return false;
  }
  options->params.insert(value.left(eq), value.mid(eq + 1));
  return true;
}

} // namespace

bool parseOptions(const QStringList &args, Options *options, QString *error) {
  for (int i = 0; i < args.size(); ++i) {
    const QString &arg = args.at(i);
    QString name = arg, value;
    bool inlineValue = false;
    if (arg.startsWith(u"--") && arg.contains(u'=')) {
      name = arg.section(u'=', 0, 0);
      value = arg.section(u'=', 1);
      inlineValue = true;
    }
    auto takeValue = [&]() -> bool {
      if (inlineValue)
        return true;
      if (i + 1 >= args.size()) {
        *error = QStringLiteral("%1 needs a value").arg(name);
        return false;
      }
      value = args.at(++i);
      return true;
    };
    if (name == u"--help" || name == u"-h") {
      options->help = true;
    } else if (name == u"--version") {
      options->version = true;
    } else if (name == u"--headless") {
      options->headless = true;
    } else if (name == u"--touch") {
      options->touch = true;
    } else if (name == u"--site-url") {
      if (!takeValue() || !checkSiteUrl(value, error))
        return false;
      options->siteUrl = value;
    } else if (name == u"--store") {
      if (!takeValue() || !checkStore(value, error))
        return false;
      options->storeRoot = QDir(value).absolutePath();
    } else if (name == u"--position-source") {
      if (!takeValue() || !checkPositionSource(value, error))
        return false;
      options->positionSource = value;
    } else if (name == u"--pixel-ratio") {
      if (!takeValue())
        return false;
      bool ok = false;
      const qreal r = value.toDouble(&ok);
      if (!ok || !(r >= 1 && r <= 4)) {
        *error = QStringLiteral("--pixel-ratio \"%1\" must be a number from 1 to 4").arg(value);
        return false;
      }
      options->pixelRatio = r;
    } else if (name == u"--param") {
      if (!takeValue() || !addParam(value, options, error))
        return false;
    } else if (name == u"--scenario") {
      if (!takeValue())
        return false;
      if (!QFileInfo(value).isReadable()) {
        *error = QStringLiteral("scenario file \"%1\" cannot be read").arg(value);
        return false;
      }
      options->scenario = value;
    } else if (name == u"--settings") {
      if (!takeValue() || !readSettingsFile(value, options, error))
        return false;
    } else {
      *error = QStringLiteral("unknown option \"%1\" (see --help)").arg(arg);
      return false;
    }
  }
  if (options->touch && !options->headless) {
    *error = QStringLiteral("--touch runs only with --headless");
    return false;
  }
  if (!options->scenario.isEmpty() && !options->headless) {
    *error = QStringLiteral("--scenario runs only with --headless");
    return false;
  }
  return true;
}

bool readSettingsFile(const QString &path, Options *options, QString *error) {
  if (!QFileInfo::exists(path)) {
    *error = QStringLiteral("settings file \"%1\" does not exist").arg(path);
    return false;
  }
  QSettings settings(path, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) {
    *error = QStringLiteral("settings file \"%1\" cannot be read").arg(path);
    return false;
  }
  if (settings.contains(QStringLiteral("siteURL"))) {
    QString v = settings.value(QStringLiteral("siteURL")).toString();
    if (!checkSiteUrl(v, error))
      return false;
    options->siteUrl = v;
  }
  if (settings.contains(QStringLiteral("store"))) {
    QString v = settings.value(QStringLiteral("store")).toString();
    if (!checkStore(v, error))
      return false;
    options->storeRoot = QDir(v).absolutePath();
  }
  if (settings.contains(QStringLiteral("positionSource"))) {
    QString v = settings.value(QStringLiteral("positionSource")).toString();
    if (!checkPositionSource(v, error))
      return false;
    options->positionSource = v;
  }
  if (settings.contains(QStringLiteral("storeBudgetMB"))) {
    bool ok = false;
    const qint64 mb = settings.value(QStringLiteral("storeBudgetMB")).toString().toLongLong(&ok);
    if (!ok || mb < 1 || mb > 1'000'000) {
      *error = QStringLiteral("storeBudgetMB must be a whole number of megabytes from 1 to 1000000");
      return false;
    }
    options->storeBudgetBytes = mb * 1000 * 1000;
  }
  settings.beginGroup(QStringLiteral("params"));
  for (const QString &key : settings.childKeys())
    options->params.insert(key, settings.value(key).toString());
  settings.endGroup();
  return true;
}

QString optionsUsage() {
  return QStringLiteral("usage: fishchart [--site-url URL] [--store DIR] [--position-source SOURCE]\n"
                        "                 [--param NAME=VALUE]... [--settings FILE]\n"
                        "                 [--pixel-ratio R] [--headless [--touch] --scenario FILE] [--version]\n"
                        "  --site-url URL     the web service's base address (its path ends in chart/);\n"
                        "                     without it the app serves its own demo data\n"
                        "  --store DIR        where the offline store lives (default: the app's data folder)\n"
                        "  --position-source SOURCE\n"
                        "                     where the boat's position comes from: device (the default),\n"
                        "                     nmea-tcp://HOST:PORT, nmea-udp://:PORT, gpsd://HOST[:PORT],\n"
                        "                     signalk://HOST[:PORT] or nmea-file:PATH (a replayed NMEA log)\n"
                        "  --param N=V        a launch parameter, e.g. regionid=00012\n"
                        "  --settings FILE    an INI file with siteURL, store, positionSource,\n"
                        "                     storeBudgetMB (default 500) and a [params] group\n"
                        "  --pixel-ratio R    device pixels per window pixel (1 to 4), as on a phone's\n"
                        "                     screen: a window W x H draws W*R x H*R pixels\n"
                        "  --headless         run on the offscreen platform with the virtual clock\n"
                        "  --touch            with --headless: listen to touches, as the phone build does\n"
                        "  --scenario FILE    play a scenario (see docs/scenarios.md)\n"
                        "  --version          print the version and exit\n");
}

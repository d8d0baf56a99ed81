// fishchart-demo-data OUT_DIR [--date YYYY-MM-DD] [--width PIXELS] [--tide-station REGION=STATION ...]

#include "fishchart/demo/Generator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  QString out;
  QDate date = QDate::currentDate();
  fishchart::demo::Options options;
  QStringList stations; // "REGION=STATION": the region's tides come from that station
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i] == u"--date" && i + 1 < args.size()) {
      date = QDate::fromString(args[++i], Qt::ISODate);
      if (!date.isValid()) {
        std::fprintf(stderr, "fishchart-demo-data: --date wants YYYY-MM-DD\n");
        return 2;
      }
    } else if (args[i] == u"--width" && i + 1 < args.size()) {
      options.imageWidth = args[++i].toInt();
    } else if (args[i] == u"--tide-station" && i + 1 < args.size() && args[i + 1].contains(u'=')) {
      stations << args[++i];
    } else if (!args[i].startsWith(u'-') && out.isEmpty()) {
      out = args[i];
    } else {
      std::fprintf(
          stderr,
          "usage: fishchart-demo-data OUT_DIR [--date YYYY-MM-DD] [--width PIXELS] [--tide-station REGION=STATION]\n");
      return 2;
    }
  }
  if (out.isEmpty()) {
    std::fprintf(
        stderr,
        "usage: fishchart-demo-data OUT_DIR [--date YYYY-MM-DD] [--width PIXELS] [--tide-station REGION=STATION]\n");
    return 2;
  }
  // The station is a field of the data directory; the generator reads it there.
  for (const QString &s : stations) {
    const QString region = s.section(u'=', 0, 0), station = s.section(u'=', 1);
    const QString dir = out + QStringLiteral("/regions/") + region;
    QFile f(dir + QStringLiteral("/tidestation"));
    if (!QDir().mkpath(dir) || !f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(("station=" + station + u'\n').toUtf8()) < 0) {
      std::fprintf(stderr, "fishchart-demo-data: cannot write %s\n", qPrintable(f.fileName()));
      return 1;
    }
  }
  QElapsedTimer timer;
  timer.start();
  QString error;
  if (!fishchart::demo::generate(out.toStdString(), date, options, &error)) {
    std::fprintf(stderr, "fishchart-demo-data: %s\n", qPrintable(error));
    return 1;
  }
  std::fprintf(stderr, "fishchart-demo-data: %s written for %s in %.1f s (demo user %s)\n", qPrintable(out),
               qPrintable(date.toString(Qt::ISODate)), double(timer.elapsed()) / 1000.0, fishchart::demo::DemoUser);
  return 0;
}

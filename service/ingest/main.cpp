// fishchart-ingest COMMAND [OPTIONS]: the service's data commands.
//   tides   a station's highs and lows (see fishchart/tides/TidesCommand.h)

#include <fishchart/tides/TidesCommand.h>

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments();
  QTextStream out(stdout), err(stderr);
  const QString command = args.value(1);
  if (command == u"tides")
    return fishchart::tides::runTidesCommand(args.mid(2), out, err);
  err << "usage: fishchart-ingest tides --station ID [--harmonics FILE] [--zone IANA] --date YYYY-MM-DD --days N\n";
  return 2;
}

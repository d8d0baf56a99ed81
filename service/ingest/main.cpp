// fishchart-ingest COMMAND [OPTIONS]: the service's data commands.
//   tides   a station's highs and lows (see fishchart/tides/TidesCommand.h)
//   --data  (no command) the day's ocean layers of the described regions (IngestCommand.h)

#include "IngestCommand.h"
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
  if (command.startsWith(u"--"))
    return fishchart::ingest::runIngestCommand(args.mid(1), out, err);
  err << "usage: fishchart-ingest tides --station ID [--harmonics FILE] [--zone IANA] --date YYYY-MM-DD --days N\n"
      << fishchart::ingest::IngestUsage;
  return 2;
}

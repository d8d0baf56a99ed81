// Renders the app's SVG icon to PNG files of the sizes icon themes look for.
// Usage: fishchart-render-icon ICON.svg SIZE OUT.png [SIZE OUT.png]...

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char **argv) {
  // Raster painting only: no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  QTextStream err(stderr);
  if (args.size() < 3 || args.size() % 2 == 0) {
    err << "usage: fishchart-render-icon ICON.svg SIZE OUT.png [SIZE OUT.png]...\n";
    return 2;
  }
  QSvgRenderer svg(args.at(0));
  if (!svg.isValid()) {
    err << "RenderIcon::load:: " << args.at(0) << " is not a readable SVG file\n";
    return 1;
  }
  for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
    bool ok = false;
    const int size = args.at(i).toInt(&ok);
    if (!ok || size < 1 || size > 4096) {
      err << "RenderIcon::size:: " << args.at(i) << " is not a size from 1 to 4096\n";
      return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    if (!image.save(args.at(i + 1), "PNG")) {
      err << "RenderIcon::save:: " << args.at(i + 1) << " cannot be written\n";
      return 1;
    }
  }
  return 0;
}

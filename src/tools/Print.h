#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class MapArea;
class QPagedPaintDevice;
class QPrinter;

namespace platform {
class DisplayObject;
}

// Printing of the chart: page 1 a picture of the chart screen, page 2 the
// summary (sun and moon, the route plan, the tide graph and the hot-bite
// rows), to a printer the user picks or to a PDF file.
//
// Ownership: one per chart screen (inst), a QObject child of the tools
// menu; the pages are made for each job and dropped after it.
class Print : public QObject {
  Q_OBJECT
public:
  static inline QPointer<Print> inst;

  Print(MapArea *map, QObject *parent = nullptr);

  // The print dialog (system printers, or a file), then the job.
  void printContent();
  bool printToPdf(const QString &path, QString *error = nullptr);
  // Draws both pages into a paged device (a printer or a PDF writer).
  void render(QPagedPaintDevice *device, QPrinter *printer = nullptr);

  // The pages as they were last filled (for tests and the runner).
  platform::DisplayObject *page1() const { return m_page1.get(); }
  platform::DisplayObject *page2() const { return m_page2.get(); }

  // Page 2's hot-bite block sized for that many hot bites.
  static void fitHotBites(platform::DisplayObject *page, int hotBites);

private:
  void fillPages();

  QPointer<MapArea> m_map;
  std::unique_ptr<platform::DisplayObject> m_page1;
  std::unique_ptr<platform::DisplayObject> m_page2;
};

#pragma once

#include "Tool.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class DateMenu;
class HoteByteReport;
class MapArea;
class SunMoon;
class TopHeader;
class TraceRouteReport;
class WelCome;
class QPagedPaintDevice;
class QPrinter;

namespace platform {
class DisplayObject;
}

// Printing of the chart: page 1 a picture of the chart screen, page 2 the
// summary (sun and moon, the route plan, the tide graph and the hot-bite
// rows), to a printer the user picks or to a PDF file.
//
// Ownership: one per chart screen, a QObject child of the tools menu; it
// only points at the panels it prints, which belong to the chart screen
// root. The pages are made for each job and dropped after it.
class Print : public QObject, public Tool {
  Q_OBJECT
public:
  // What the pages show; a part not given is left off them (a summary page
  // can be printed without a chart).
  struct Parts {
    MapArea *map = nullptr;
    DateMenu *dates = nullptr;
    TopHeader *legends = nullptr;
    SunMoon *sunMoon = nullptr;
    TraceRouteReport *route = nullptr;
    WelCome *welcome = nullptr;
    HoteByteReport *hotBites = nullptr;
    // The panels page 1's picture of the chart's window leaves out.
    QList<platform::DisplayObject *> notOnPage1;
    QString region;
  };

  explicit Print(Parts parts, QObject *parent = nullptr);

  // Printing has no panel: the entry starts a job and the tool is done.
  void activate() override { printContent(); }
  void deactivate() override {}
  bool isActive() const override { return false; }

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

  Parts m_parts;
  std::unique_ptr<platform::DisplayObject> m_page1;
  std::unique_ptr<platform::DisplayObject> m_page2;
};

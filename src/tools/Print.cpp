#include "Print.h"

#include "TraceRouteReport.h"

#include "chart/MapArea.h"
#include "chart/MapHeader.h"
#include "chart/ZoomMap.h"
#include "layers/TopHeader.h"
#include "login/Region.h"
#include "overlays/HotByteVO.h"
#include "reports/HoteByteReport.h"
#include "reports/SunMoon.h"
#include "reports/WelCome.h"

#include "platform/Assets.h"
#include "platform/Stage.h"
#include "platform/TextField.h"

#include <QDate>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

using platform::DisplayObject;
using platform::TextField;

namespace {
constexpr int HOT_BITE_ROWS_PER_COLUMN = 18;

void setText(DisplayObject *parent, const QString &name, const QString &text) {
  if (auto *f = parent ? parent->findByName(name) : nullptr)
    if (auto *field = qobject_cast<TextField *>(f))
      field->setText(text);
}

// A picture put into a frame clip, scaled (smoothed, proportions kept) to
// the frame's width or height.
void putPicture(DisplayObject *frame, const QImage &image, bool byHeight) {
  if (!frame || image.isNull())
    return;
  // Kept at its own resolution and scaled by the page, so it stays sharp on paper.
  const QRectF box = frame->contentBounds();
  auto *picture = new platform::Bitmap(image, frame);
  picture->setName(QStringLiteral("picture"));
  picture->setSmoothing(true);
  const qreal byWidth = box.width() / image.width();
  picture->setScaleXY(byHeight ? std::min(byWidth, (box.height() + 1) / image.height()) : byWidth);
  picture->setPos(box.topLeft());
}
} // namespace

Print::Print(MapArea *map, QObject *parent) : QObject(parent), m_map(map) {}

void Print::fillPages() {
  m_page1 = std::make_unique<DisplayObject>();
  platform::Assets::build(m_page1.get(), QStringLiteral("Page1"));
  m_page1->setName(QStringLiteral("Page1"));
  m_page2 = std::make_unique<DisplayObject>();
  platform::Assets::build(m_page2.get(), QStringLiteral("Page2"));
  m_page2->setName(QStringLiteral("Page2"));
  QString region = Region::inst ? Region::inst->SelectedRegion : QString();
  if (region.isEmpty() && MapHeader::inst)
    if (auto *name = MapHeader::inst->findByName(QStringLiteral("txtRegionName")))
      if (auto *field = qobject_cast<TextField *>(name))
        region = field->text();
  for (DisplayObject *page : {m_page1.get(), m_page2.get()})
    setText(page, QStringLiteral("txtRegion"), region);
  setText(m_page1.get(), QStringLiteral("txtDate"), QDate::currentDate().toString(Qt::ISODate));

  // Page 1: the chart screen without the legend drawer and the zoom buttons.
  if (auto *stage = platform::Stage::instance()) {
    QList<QPointer<DisplayObject>> hidden;
    for (DisplayObject *panel :
         {static_cast<DisplayObject *>(TopHeader::inst), static_cast<DisplayObject *>(ZoomMap::inst)})
      if (panel && panel->visibleFlag()) {
        panel->hide();
        hidden << panel;
      }
    const QImage shot = stage->root()->renderToImage(QRectF(0, 0, 480, 320), 3);
    for (const QPointer<DisplayObject> &panel : hidden)
      if (panel)
        panel->show();
    putPicture(m_page1->childByName(QStringLiteral("mcImage")), shot, false);
  }

  // Page 2: the summary.
  if (SunMoon *sunMoon = SunMoon::inst)
    sunMoon->printSunMoonPhase(m_page2->childByName(QStringLiteral("mcSunMoon")));
  if (TraceRouteReport *route = TraceRouteReport::inst; route && route->hasStart())
    route->setTraceReportData(m_page2->childByName(QStringLiteral("mcRoutePlanning")));
  if (WelCome *welcome = WelCome::inst;
      welcome && welcome->ChartContainer() && welcome->ChartContainer()->numChildren() > 0)
    putPicture(m_page2->childByName(QStringLiteral("mcTideData")), welcome->ChartContainer()->renderToImage({}, 2),
               true);
  if (HoteByteReport *report = HoteByteReport::inst) {
    QStringList columns[2];
    int i = 0;
    for (const HoteByteReport::Row &row : report->rows()) {
      if (!row.record)
        continue;
      const HotByteVO *r = row.record;
      columns[i++ < HOT_BITE_ROWS_PER_COLUMN ? 0 : 1]
          << QStringLiteral("%1. %2  %3  %4 %5").arg(row.number).arg(r->Title, r->Date, r->Latitude, r->Longitude);
    }
    setText(m_page2.get(), QStringLiteral("txtHotBite1"), columns[0].join(u'\n'));
    setText(m_page2.get(), QStringLiteral("txtHotBite2"), columns[1].join(u'\n'));
  }
}

void Print::render(QPagedPaintDevice *device, QPrinter *printer) {
  fillPages();
  QPainter painter(device);
  const QRectF page = printer ? printer->pageRect(QPrinter::DevicePixel)
                              : QRectF(QPointF(0, 0), QSizeF(device->width(), device->height()));
  bool first = true;
  for (DisplayObject *p : {m_page1.get(), m_page2.get()}) {
    if (!first)
      device->newPage();
    first = false;
    const QRectF bounds = p->contentBounds();
    // Scaled to the page width, proportions kept.
    const qreal scale = std::min(page.width() / bounds.width(), page.height() / bounds.height());
    painter.save();
    painter.scale(scale, scale);
    painter.translate(-bounds.topLeft());
    p->paintTree(&painter);
    painter.restore();
  }
}

bool Print::printToPdf(const QString &path, QString *error) {
  QPdfWriter writer(path);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10)));
  writer.setResolution(150);
  writer.setTitle(Region::inst ? Region::inst->SelectedRegion : QStringLiteral("Chart"));
  render(&writer);
  if (!QFileInfo::exists(path)) {
    if (error)
      *error = QStringLiteral("cannot write %1").arg(path);
    return false;
  }
  return true;
}

void Print::printContent() {
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  printer->setPageOrientation(QPageLayout::Landscape);
  auto *dialog = new QPrintDialog(printer.get());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<Print> self(this);
  connect(dialog, &QDialog::accepted, this, [self, printer] {
    if (self)
      self->render(printer.get(), printer.get());
  });
  dialog->open();
}

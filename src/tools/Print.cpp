#include "Print.h"

#include "TraceRouteReport.h"

#include "chart/MapArea.h"
#include "chart/MapAreaVO.h"
#include "layers/DateMenu.h"
#include "layers/DateVO.h"
#include "layers/TopHeader.h"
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
#include <algorithm>

using platform::DisplayObject;
using platform::TextField;

namespace {
// The legend that holds each layer's colour scale.
struct LayerScale {
  const char *layer;
  const char *legend;
};
constexpr LayerScale SCALES[] = {
    {"sstlayer", "mcSSTLegend"},
    {"cfsstimage", "mcCFSSTLegend"},
    {"chllayer", "mcCHLegend"},
};

// The hot-bite block's height: 10 + (N + 1) x H / 66, at least this.
constexpr qreal HOT_BITE_MIN_HEIGHT = 250;
constexpr qreal HOT_BITE_HALF_ROWS_DRAWN = 66;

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
  const qreal scale = byHeight ? std::min(byWidth, (box.height() + 1) / image.height()) : byWidth;
  picture->setScaleXY(scale);
  // Centred where the frame is taller than the picture.
  picture->setPos(box.topLeft() + QPointF(0, std::max(0.0, (box.height() - scale * image.height()) / 2)));
}
// A legend's bar and numbers, without its tab, its finger mark and its
// greying, fitted into the frame.
void putScale(DisplayObject *frame, DisplayObject *legend) {
  if (!frame || !legend)
    return;
  QList<QPointer<DisplayObject>> hidden;
  for (const char *name : {"btnX", "mcIndicator", "mcLegendDisable"})
    if (DisplayObject *part = legend->childByName(QString::fromLatin1(name)); part && part->visibleFlag()) {
      part->hide();
      hidden << part;
    }
  QRectF area;
  // The scale and its labels; the background band behind them is drawn
  // only where they are.
  for (DisplayObject *part : legend->children())
    if (part->visibleFlag() && part->name() != u"mcLegendBack")
      area |= part->getBounds(legend);
  const QImage image = legend->renderToImage(area, 3);
  for (const QPointer<DisplayObject> &part : hidden)
    if (part)
      part->show();
  putPicture(frame, image, true);
}

// Moves a part so that its top lies at a height in its parent.
void placeTop(DisplayObject *part, qreal top) {
  if (part)
    part->setY(part->y() + top - part->getBounds(part->parentObject()).top());
}

qreal bottomOf(const DisplayObject *part) { return part->getBounds(part->parentObject()).bottom(); }

// The sun and moon panel's moon pictures, in the page's moon frame.
void putMoon(DisplayObject *box) {
  DisplayObject *frame = box ? box->childByName(QStringLiteral("mcMoonFrame")) : nullptr;
  if (!frame)
    return;
  const std::unique_ptr<DisplayObject> panel(platform::Assets::create(QStringLiteral("SunMoonBG")));
  DisplayObject *moon = panel->childByName(QStringLiteral("mcMoon"));
  const QRectF own = moon ? moon->contentBounds() : QRectF();
  if (own.isEmpty())
    return;
  box->addChild(moon);
  moon->setScaleXY(std::min(frame->width() / own.width(), frame->height() / own.height()));
  const QRectF at = frame->getBounds(box);
  moon->setPos(at.center() - QPointF(moon->scaleX() * own.center().x(), moon->scaleY() * own.center().y()));
}
} // namespace

// The hot-bite block grows with its rows: mcRight by the rule above, the
// left bar and the column bars with it, the bottom rule and the footer below.
void Print::fitHotBites(DisplayObject *page, int hotBites) {
  DisplayObject *right = page ? page->childByName(QStringLiteral("mcRight")) : nullptr;
  if (!right)
    return;
  const qreal drawn = right->height();
  const qreal height = std::max(HOT_BITE_MIN_HEIGHT, 10 + (hotBites + 1) * drawn / HOT_BITE_HALF_ROWS_DRAWN);
  right->setHeight(height);
  DisplayObject *bottom = page->childByName(QStringLiteral("mcBottom"));
  if (bottom) {
    placeTop(bottom, bottomOf(right));
    placeTop(page->childByName(QStringLiteral("txtFooter")), bottomOf(bottom) + 10);
  }
  if (DisplayObject *bar = page->childByName(QStringLiteral("mcLeftBar")))
    bar->setHeight(height + 4);
  if (DisplayObject *table = page->childByName(QStringLiteral("mcHoteByte")))
    for (const char *name : {"mc1", "mc2"})
      if (DisplayObject *bar = table->childByName(QString::fromLatin1(name)))
        bar->setHeight(height - 15);
}

Print::Print(Parts parts, QObject *parent) : QObject(parent), m_parts(std::move(parts)) {}

void Print::fillPages() {
  m_page1 = std::make_unique<DisplayObject>();
  platform::Assets::build(m_page1.get(), QStringLiteral("Page1"));
  m_page1->setName(QStringLiteral("Page1"));
  m_page2 = std::make_unique<DisplayObject>();
  platform::Assets::build(m_page2.get(), QStringLiteral("Page2"));
  m_page2->setName(QStringLiteral("Page2"));
  for (DisplayObject *page : {m_page1.get(), m_page2.get()})
    setText(page, QStringLiteral("txtRegion"), m_parts.region);
  // The layer the chart shows, with the date of its picture; the day of
  // printing only where no dated layer is shown.
  MapArea *map = m_parts.map;
  MapAreaVO *shown = map ? map->getSelectedMapArea() : nullptr;
  DateVO *date = shown && m_parts.dates ? m_parts.dates->shownDate(shown->Name) : nullptr;
  setText(m_page1.get(), QStringLiteral("txtLayer"), shown ? shown->Title : QString());
  setText(m_page1.get(), QStringLiteral("txtDate"),
          date    ? date->Label
          : shown ? QString()
                  : QDate::currentDate().toString(Qt::ISODate));
  if (shown && m_parts.legends)
    for (const LayerScale &s : SCALES)
      if (shown->Name == QLatin1StringView(s.layer))
        putScale(m_page1->childByName(QStringLiteral("mcScale")),
                 m_parts.legends->legend(QString::fromLatin1(s.legend)));

  // Page 1: the chart alone, without the header, the menus, the legend
  // drawer and the zoom buttons.
  if (auto *stage = platform::Stage::instance()) {
    QList<QPointer<DisplayObject>> hidden;
    for (DisplayObject *panel : std::as_const(m_parts.notOnPage1))
      if (panel->visibleFlag()) {
        panel->hide();
        hidden << panel;
      }
    // The chart's window on the screen, where the chart screen is known.
    QRectF window(0, 0, 480, 320);
    if (map)
      window = map->screenRoot()
                   ->mapRectToItem(stage->root(),
                                   QRectF(QPointF(MapArea::LEFT_MARGIN, MapArea::TOP_MARGIN), MapArea::windowSize()))
                   .intersected(window);
    const QImage shot = stage->root()->renderToImage(window, 3);
    for (const QPointer<DisplayObject> &panel : hidden)
      if (panel)
        panel->show();
    putPicture(m_page1->childByName(QStringLiteral("mcImage")), shot, true);
  }

  // Page 2: the summary.
  if (SunMoon *sunMoon = m_parts.sunMoon) {
    DisplayObject *box = m_page2->childByName(QStringLiteral("mcSunMoon"));
    putMoon(box);
    sunMoon->printSunMoonPhase(box);
  }
  if (TraceRouteReport *route = m_parts.route; route && route->hasStart())
    route->setTraceReportData(m_page2->childByName(QStringLiteral("mcRoutePlanning")));
  if (WelCome *welcome = m_parts.welcome;
      welcome && welcome->ChartContainer() && welcome->ChartContainer()->numChildren() > 0)
    putPicture(m_page2->childByName(QStringLiteral("mcTideData")), welcome->ChartContainer()->renderToImage({}, 2),
               true);
  int hotBites = 0;
  if (HoteByteReport *report = m_parts.hotBites) {
    report->bindPrintReport(m_page2->childByName(QStringLiteral("mcHoteByte")));
    hotBites = int(std::count_if(report->rows().cbegin(), report->rows().cend(),
                                 [](const HoteByteReport::Row &row) { return row.record; }));
  }
  fitHotBites(m_page2.get(), hotBites);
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
  writer.setTitle(m_parts.region.isEmpty() ? QStringLiteral("Chart") : m_parts.region);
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

#pragma once

// The chart screen of the chart tests with the overlays on it, fed with
// sections written by the test, and the card helpers the tests share.

#include "../chart/ChartFixture.h"

#include "overlays/BuoysLocation.h"
#include "overlays/BuoysVO.h"
#include "overlays/BythemetryLocation.h"
#include "overlays/BythemetryVO.h"
#include "overlays/HotByteLocation.h"
#include "overlays/HotByteVO.h"
#include "overlays/TooltipBuoys.h"
#include "overlays/TooltipInitializer.h"
#include "overlays/TooltipInitializerBuoys.h"
#include "reports/HoteByteReport.h"

#include "shell/LibraryMethod.h"
#include "shell/LoadLibrary.h"

namespace overlaytest {

// Needs one root element, which is what it returns; the fixture therefore wraps a run of items
// before calling it.
inline QDomElement section(const QString &xml) {
  static QList<QDomDocument> keep; // the elements live as long as their documents
  QDomDocument doc;
  doc.setContent(xml);
  keep.append(doc);
  return doc.documentElement();
}

// A hot-bite item; the note is the element's text.
inline QString hotBite(const QString &lat, const QString &lon, const QString &label = QStringLiteral("9"),
                       const QString &species = QStringLiteral("Yellowtail"),
                       const QString &category = QStringLiteral("Pelagics"), const QString &note = QString(),
                       const QString &icon = QStringLiteral("Day1")) {
  // A single arg() call fills the seven places in one pass, so a "%1" inside a note stays as
  // written. Only the note is escaped: the attribute values must not contain quotes, "<" or "&".
  return QStringLiteral("<item label=\"%1\" species=\"%2\" category=\"%3\" latitude=\"%4\" longitude=\"%5\" "
                        "icon=\"%6\" date=\"06/15/2025\">%7</item>")
      .arg(label, species, category, lat, lon, icon, note.toHtmlEscaped());
}

inline QString buoy(const QString &number, const QString &label, const QString &lat, const QString &lon,
                    const QString &tooltip = QStringLiteral("Moored buoy"),
                    const QString &link = QStringLiteral("https://example.org/buoy.html")) {
  // The label is used twice: buoy "B" gets the label B and the report "<b>B</b> report". Tooltip
  // and link are escaped, so markup in them arrives as the element's text.
  return QStringLiteral("<item number=\"%1\" label=\"%2\" latitude=\"%3\" longitude=\"%4\" icon=\"YellowRound\">"
                        "<tooltip>%5</tooltip><report>&lt;b&gt;%2&lt;/b&gt; report</report><link>%6</link></item>")
      .arg(number, label, lat, lon, tooltip.toHtmlEscaped(), link.toHtmlEscaped());
}

struct OverlayFixture : charttest::ChartFixture {
  OverlayFixture() {
    LibraryMethod::inst = new LibraryMethod(&session);
    LoadLibrary load;
    configure(charttest::LATLONG_ONLY);
  }

  void hotBites(const QString &items) {
    chart.session.hotBites->Data = section(QStringLiteral("<hotbytes>") + items + QStringLiteral("</hotbytes>"));
    chart.session.hotBites->init();
  }
  void buoys(const QString &items) {
    chart.session.buoys->Data = section(QStringLiteral("<buoys>") + items + QStringLiteral("</buoys>"));
    chart.session.buoys->init();
  }
  void depthLabels(const QString &items) {
    chart.session.depths->Data = section(QStringLiteral("<bathymetry>") + items + QStringLiteral("</bathymetry>"));
    chart.session.depths->init();
  }
  void zoomTo(qreal scale) {
    chart.zoom->ResizeMap(scale - 1);
    chart.zoom->ShowActualMap();
    driver.wait(1000);
  }

  QList<HotByteVO *> markers() const { return chart.session.hotBites->markers(); }
  QList<BuoysVO *> buoyMarkers() const { return chart.session.buoys->markers(); }

  // Cards on the screen, bottom first.
  template <class Holder> QList<Holder *> holders() const {
    // Keeps the order of the root's children, so last() is the topmost card of its class.
    QList<Holder *> list;
    for (platform::DisplayObject *c : root()->children())
      if (auto *h = qobject_cast<Holder *>(c); h && h->visibleFlag())
        list << h;
    return list;
  }
  // A tap on a marker: its card opens on the touch's begin.
  void tapMarker(HotByteVO *m) { driver.tap(m->icon()->getBounds().center()); }
  void tapBuoy(BuoysVO *b) { driver.tap(b->hitArea()->getBounds().center()); }
  void tapCentre(platform::DisplayObject *o) { driver.tap(o->getBounds().center()); }
  // One short tick lets a closed card leave the tree before holders() counts again.
  void settleDeleted() { driver.wait(16); }
  // A point of the chart window, nearest its centre, where a touch reaches the chart and no marker.
  QPointF freeSpot() const {
    const QPointF c = centre();
    // Looks left and right of the centre in steps of 4, at three heights each: for r = 8 the
    // points are 8 to either side and 0, 4 up or 4 down.
    for (int r = 0; r < 200; r += 4)
      for (int dx : {-r, r})
        for (int dy : {0, -r / 2, r / 2}) {
          const QPointF p = c + QPointF(dx, dy);
          platform::DisplayObject *hit = root()->hitTarget(p);
          // Depth labels are not asked about, because a touch on them goes through to the chart.
          bool onOverlay = false;
          for (platform::DisplayObject *area : {map()->HoteByteArea(), map()->BuoysArea()})
            onOverlay = onOverlay || (hit && area->containsObject(hit));
          if (hit && !onOverlay)
            return p;
        }
    // With nothing free within 196 to either side the centre is returned, whatever lies there.
    return c;
  }
};

} // namespace overlaytest

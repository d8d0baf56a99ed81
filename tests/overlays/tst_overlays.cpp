#include "OverlayFixture.h"
#include "TestConsole.h"

#include "overlays/OverlayStyle.h"

#include "platform/TextField.h"

using namespace overlaytest;
using platform::DisplayObject;

class OverlaysTest : public QObject {
  Q_OBJECT
private slots:
  void init() { Global::setRunMode(Global::MOBILE_MODE); }
  void cleanup() { Global::setRunMode(Global::PC_MODE); }
  void hotBitesAreNumberedInContainerOrder();
  void markersKeepTheirScreenSizeAndAnchor_data();
  void markersKeepTheirScreenSizeAndAnchor();
  void unknownIconGetsThePlaceholder();
  void noSectionDrawsNothing();
  void buoyMarkerLayout();
  void depthLabelSizes_data();
  void depthLabelSizes();
  void depthLabelsZoomWithTheChart();
  void tapOnADepthLabelReachesTheChart();
  void panFramesRedrawNoOverlayPicture();
  void aChosenBuoysCheckMarkShowsOnTheChart();
  void anItemAtABadPositionIsSkipped_data();
  void anItemAtABadPositionIsSkipped();
  void markersAreCapped_data();
  void markersAreCapped();
};

void OverlaysTest::hotBitesAreNumberedInContainerOrder() {
  OverlayFixture f;
  f.hotBites(hotBite("N.33.00", "W.118.00", "7", "Yellowtail", "Pelagics") +
             hotBite("N.33.10", "W.118.10", "x", "Calico Bass", "Bass") +
             hotBite("N.33.20", "W.118.20", "", "Bonito", "Pelagics"));
  const QList<HotByteVO *> m = f.markers();
  QCOMPARE(m.size(), 3);
  // The container's own background comes first, the markers after it.
  QCOMPARE(f.map()->HoteByteArea()->childIndex(m[0]), 1);
  QStringList numbers;
  for (HotByteVO *marker : m)
    numbers << marker->findByName(QStringLiteral("label"))->dumpText();
  QCOMPARE(numbers, QStringList({"1", "2", "3"}));
  QCOMPARE(f.chart.session.hotBiteReport->CatArray, QStringList({"All", "Pelagics", "Bass"}));
  QCOMPARE(f.chart.session.hotBiteReport->rows().size(), 3);
  // The record keeps what the item said.
  QCOMPARE(m[1]->Label, QStringLiteral("x"));
  QCOMPARE(m[1]->Title, QStringLiteral("Calico Bass"));
  // The section is dropped once drawn.
  QVERIFY(f.chart.session.hotBites->Data.isNull());
  // The marker itself takes no touches; its icon does.
  QVERIFY(!m[0]->mouseEnabled() && !f.map()->HoteByteArea()->mouseEnabled());
  QCOMPARE(f.root()->hitTarget(m[0]->icon()->getBounds().center()), m[0]->icon());
}

void OverlaysTest::markersKeepTheirScreenSizeAndAnchor_data() {
  QTest::addColumn<qreal>("scale");
  QTest::newRow("zoom 1") << 1.0;
  QTest::newRow("twice the size") << 2.0;
  QTest::newRow("zoom 4") << 4.0;
}

void OverlaysTest::markersKeepTheirScreenSizeAndAnchor() {
  QFETCH(qreal, scale);
  OverlayFixture f;
  f.hotBites(hotBite("N.33.15", "W.118.10"));
  f.buoys(buoy("1", "46025 Santa Monica Basin", "N.33.20", "W.118.20"));
  if (scale != 1)
    f.zoomTo(scale);
  HotByteVO *m = f.markers().at(0);
  BuoysVO *b = f.buoyMarkers().at(0);
  QCOMPARE(m->scaleX(), 1 / scale);
  QCOMPARE(m->scaleY(), 1 / scale);
  QCOMPARE(b->scaleX(), 1 / scale);
  // On screen the icon stays 35 wide.
  QVERIFY2(qAbs(m->icon()->getBounds().width() - 35) < 1e-6,
           qPrintable(QString::number(m->icon()->getBounds().width())));
  QVERIFY(qAbs(b->icon()->getBounds().width() - 24) < 1e-6);
  const qreal x = f.nav()->getXPositionByLongitude(QStringLiteral("W.118.10"));
  const qreal y = f.nav()->getYPositionByLatitude(QStringLiteral("N.33.15"));
  QCOMPARE(m->pos(), QPointF(x - scale / 15, y - scale / 15));
  const qreal bx = f.nav()->getXPositionByLongitude(QStringLiteral("W.118.20"));
  const qreal by = f.nav()->getYPositionByLatitude(QStringLiteral("N.33.20"));
  QCOMPARE(b->pos(), QPointF(bx - 2 / scale - scale / 18, by - b->height() / 4 - scale / 18));
  // A pan carries the markers with the chart: their point stays on the same chart spot.
  const QPointF before = m->getBounds(f.map()->MainArea()).center();
  QPointF c = f.freeSpot();
  f.driver.touch(0, QStringLiteral("begin"), c);
  f.driver.touch(0, QStringLiteral("move"), c + QPointF(30, 20));
  f.driver.touch(0, QStringLiteral("end"), c + QPointF(30, 20));
  if (scale > 1)
    QVERIFY(f.map()->MainArea()->pos() != QPointF());
  QCOMPARE(f.map()->HoteByteArea()->pos(), f.map()->MainArea()->pos());
  QCOMPARE(f.map()->BuoysArea()->pos(), f.map()->MainArea()->pos());
  QCOMPARE(m->getBounds(f.map()->MainArea()).center(), before);
}

void OverlaysTest::unknownIconGetsThePlaceholder() {
  OverlayFixture f;
  f.hotBites(hotBite("N.33.00", "W.118.00", "1", "Dorado", "Pelagics", QString(), QStringLiteral("NoSuchIcon")));
  f.buoys(buoy("1", "B", "N.33.10", "W.118.10").replace(QStringLiteral("YellowRound"), QStringLiteral("Nope")));
  HotByteVO *m = f.markers().at(0);
  // Visible, 35 wide and tappable like any other marker.
  QCOMPARE(m->icon()->property("layout").toString(), QStringLiteral("UnknownIcon"));
  QVERIFY(qAbs(m->icon()->width() - 35) < 1e-6);
  f.tapMarker(m);
  QCOMPARE(f.holders<TooltipInitializer>().size(), 1);
  QCOMPARE(f.buoyMarkers().at(0)->icon()->property("layout").toString(), QStringLiteral("UnknownIcon"));
}

void OverlaysTest::noSectionDrawsNothing() {
  OverlayFixture f;
  f.hotBites(QString());
  f.chart.session.hotBites->Data = QDomElement();
  f.chart.session.hotBites->init();
  f.chart.session.buoys->init();
  f.chart.session.depths->init();
  QCOMPARE(f.markers().size(), 0);
  QCOMPARE(f.buoyMarkers().size(), 0);
  QCOMPARE(f.chart.session.depths->labels().size(), 0);
  QCOMPARE(f.chart.session.hotBiteReport->CatArray, QStringList({"All"}));
}

void OverlaysTest::buoyMarkerLayout() {
  OverlayFixture f;
  f.buoys(buoy("12", "46221 Santa Monica Bay", "N.33.30", "W.118.40"));
  BuoysVO *b = f.buoyMarkers().at(0);
  QCOMPARE(b->IdNumber, QStringLiteral("12"));
  QCOMPARE(b->childAt(0), b->hitArea());
  QCOMPARE(b->childAt(1), static_cast<DisplayObject *>(b->number()));
  QCOMPARE(b->hitArea()->childAt(0), b->icon());
  QCOMPARE(b->hitArea()->childAt(1), b->checkMark());
  QCOMPARE(b->icon()->pos(), QPointF(-5, 0));
  QVERIFY(!b->checkMark()->visibleFlag());
  QCOMPARE(b->checkMark()->width(), b->icon()->width());
  QCOMPARE(b->number()->pos(), QPointF(b->icon()->width() - 2, -2));
  QCOMPARE(b->number()->text(), QStringLiteral("12"));
  QCOMPARE(b->number()->defaultTextFormat().color, 0xFFFFFFu);
  QVERIFY(b->number()->defaultTextFormat().bold);
  QCOMPARE(b->number()->filters().size(), 1);
  // The number and the icon take no touches: the hit area does.
  QVERIFY(!b->number()->mouseEnabled() && !b->icon()->mouseEnabled());
  QCOMPARE(f.root()->hitTarget(b->icon()->getBounds().center()), b->hitArea());
}

void OverlaysTest::depthLabelSizes_data() {
  QTest::addColumn<QString>("font");
  QTest::addColumn<qreal>("size");
  QTest::newRow("12") << QStringLiteral("12") << 12.0;
  QTest::newRow("letters") << QStringLiteral("large") << 20.0;
  QTest::newRow("number then letters") << QStringLiteral("14pt") << 20.0;
  QTest::newRow("empty is the number 0") << QString() << 0.0;
  QTest::newRow("nan is not a number") << QStringLiteral("nan") << 20.0;
  QTest::newRow("1e308 is refused like nan") << QStringLiteral("1e308") << 20.0;
  QTest::newRow("a huge int is refused like nan") << QStringLiteral("99999999999999999999") << 20.0;
}

void OverlaysTest::depthLabelSizes() {
  QFETCH(QString, font);
  QFETCH(qreal, size);
  OverlayFixture f;
  f.depthLabels(
      QStringLiteral("<item name=\"Tanner Bank\" latitude=\"N.32.42\" longitude=\"W.119.07\" font=\"%1\"/>").arg(font));
  BythemetryVO *l = f.chart.session.depths->labels().at(0);
  QCOMPARE(l->Fontsize, font);
  QCOMPARE(l->nameField()->defaultTextFormat().size, size);
  QCOMPARE(l->scaleX(), 0.2);
  QCOMPARE(l->pos(), QPointF(f.nav()->getXPositionByLongitude(QStringLiteral("W.119.07")) - 3,
                             f.nav()->getYPositionByLatitude(QStringLiteral("N.32.42")) - 1));
  // The name is centred on the label's origin with its top at 5; a size of
  // 0 leaves it in the tree but unseen, the dot still marks the place.
  QCOMPARE(l->nameField()->x(), -l->nameField()->fieldWidth() / 2);
  QCOMPARE(l->nameField()->y(), 5.0);
  QCOMPARE(l->nameField()->visibleFlag(), size > 0);
  QCOMPARE(l->nameField()->text(), QStringLiteral("Tanner Bank"));
  QVERIFY(qAbs(l->dot()->width() - 5) < 1e-6);
  if (size == 12) {
    // About 2.4 chart units high at zoom 1: the line's height at the fifth.
    const qreal h = l->nameField()->textHeight() * l->scaleY();
    QVERIFY2(h > 2.4 && h < 3.6, qPrintable(QString::number(h)));
  }
}

void OverlaysTest::depthLabelsZoomWithTheChart() {
  OverlayFixture f;
  f.depthLabels(QStringLiteral("<item name=\"Cortes Bank\" latitude=\"N.33.00\" longitude=\"W.118.10\" font=\"16\"/>"));
  BythemetryVO *l = f.chart.session.depths->labels().at(0);
  const QRectF before = l->getBounds();
  f.zoomTo(2);
  const QRectF after = l->getBounds();
  QVERIFY2(qAbs(after.width() / before.width() - 2) < 1e-6, qPrintable(QString::number(after.width())));
  QVERIFY(qAbs(after.height() / before.height() - 2) < 1e-6);
  QCOMPARE(l->scaleX(), 0.2); // no counter-scaling
}

void OverlaysTest::tapOnADepthLabelReachesTheChart() {
  OverlayFixture f;
  f.depthLabels(QStringLiteral("<item name=\"Osborn Bank\" latitude=\"N.33.15\" longitude=\"W.118.10\" font=\"40\"/>"));
  BythemetryVO *l = f.chart.session.depths->labels().at(0);
  const QPointF p = l->nameField()->getBounds().center();
  DisplayObject *hit = f.root()->hitTarget(p);
  QVERIFY(hit && !l->containsObject(hit));
  f.chart.pointer->setLatitudeText(QString());
  f.driver.touch(0, QStringLiteral("begin"), p);
  QCOMPARE(f.nav()->touchCount(), 1);
  QVERIFY(!f.chart.pointer->LatitudeText().isEmpty());
  f.driver.touch(0, QStringLiteral("end"), p);
}

// A pan with 100 hot-bite markers, buoys and depth labels on screen blits
// their pictures: none is made again, and they all fit the pixmap cache.
void OverlaysTest::panFramesRedrawNoOverlayPicture() {
  OverlayFixture f;
  QString bites, buoys, labels;
  for (int i = 0; i < 100; ++i)
    bites += hotBite(QStringLiteral("N.33.%1").arg(2 + (i / 10) * 5, 2, 10, QChar(u'0')),
                     QStringLiteral("W.118.%1").arg(i % 10 * 5 + 5, 2, 10, QChar(u'0')), QString::number(i + 1));
  for (int i = 0; i < 7; ++i)
    buoys += buoy(QString::number(i + 1), QStringLiteral("B%1").arg(i), QStringLiteral("N.33.%1").arg(10 + i * 5),
                  QStringLiteral("W.117.%1").arg(10 + i * 6));
  for (int i = 0; i < 12; ++i)
    labels += QStringLiteral("<item name=\"Bank %1\" latitude=\"N.33.%2\" longitude=\"W.118.%3\" font=\"16\"/>")
                  .arg(i)
                  .arg(5 + i * 4, 2, 10, QChar(u'0'))
                  .arg(5 + i * 4, 2, 10, QChar(u'0'));
  f.hotBites(bites);
  f.buoys(buoys);
  f.depthLabels(labels);
  f.zoomTo(2);
  // The window's own size: its repaints and the grabs share one picture per object.
  const qreal viewScale = f.stage.view()->transform().m11();
  const QSize frame(qRound(480 * viewScale), qRound(320 * viewScale));
  f.stage.grab(frame);
  QList<DisplayObject *> pictures;
  for (HotByteVO *m : f.markers())
    pictures << m;
  for (BuoysVO *b : f.buoyMarkers())
    pictures << b;
  for (BythemetryVO *l : f.chart.session.depths->labels())
    pictures << l->nameField() << l->dot();
  auto renders = [&pictures] {
    QList<int> n;
    for (DisplayObject *o : std::as_const(pictures))
      n << o->bitmapCacheRenders();
    return n;
  };
  int shown = 0;
  const QRectF window = f.map()->MainContainerArea()->getBounds().intersected(QRectF(0, 0, 480, 320));
  for (HotByteVO *m : f.markers())
    shown += window.intersects(m->getBounds());
  QVERIFY2(shown >= 60, qPrintable(QString::number(shown)));
  const QList<int> before = renders();
  // The containers are drawn into the chart's tiles, not by themselves.
  for (DisplayObject *a : {f.map()->HoteByteArea(), f.map()->BuoysArea(), f.map()->BythymetryArea()})
    QCOMPARE(a->drawnBy(), f.map()->MainArea());
  const qint64 drawnHere = f.map()->MainArea()->pixelsDrawnHere();
  QPointF c = f.freeSpot();
  f.driver.touch(0, QStringLiteral("begin"), c);
  for (int i = 1; i <= 20; ++i) {
    f.driver.touch(0, QStringLiteral("move"), c + QPointF(i * 2, i));
    f.stage.grab(frame);
  }
  f.driver.touch(0, QStringLiteral("end"), c + QPointF(40, 20));
  QVERIFY(f.map()->MainArea()->x() != 0);
  // A picture already made is blitted; one scrolled into view is made once.
  const QList<int> after = renders();
  int drawn = 0;
  for (int i = 0; i < pictures.size(); ++i) {
    drawn += before[i] > 0;
    QVERIFY2(after[i] == before[i] || (before[i] == 0 && after[i] == 1), qPrintable(pictures[i]->name()));
  }
  QVERIFY(drawn >= shown);
  // The chart blits its tiles, markers and all: none is drawn on this thread
  // while panning.
  QCOMPARE(f.map()->MainArea()->pixelsDrawnHere(), drawnHere);
  qint64 bytes = 0;
  for (DisplayObject *o : std::as_const(pictures))
    bytes += o->bitmapCacheBytes();
  QVERIFY(bytes > 0);
  QVERIFY2(qint64(QPixmapCache::cacheLimit()) * 1024 >= bytes, qPrintable(QString::number(bytes)));
}

// The buoys are drawn into the chart's tiles: choosing a buoy and taking it
// out again reaches the screen, at the latest within the frame ticks after it.
void OverlaysTest::aChosenBuoysCheckMarkShowsOnTheChart() {
  OverlayFixture f;
  f.buoys(buoy("3", "Point Loma", "N.33.00", "W.118.00") + buoy("4", "Tanner", "N.33.20", "W.118.30"));
  BuoysVO *b = f.buoyMarkers().at(0);
  const qreal viewScale = f.stage.view()->transform().m11();
  const QSize frame(qRound(480 * viewScale), qRound(320 * viewScale));
  auto shotAt = [&](const QImage &shot) {
    return shot.pixel((b->checkMark()->getBounds().center() * viewScale).toPoint());
  };
  const QRgb unchosen = shotAt(f.stage.grab(frame));
  f.chart.session.buoys->toggleBuoy(b);
  QVERIFY(b->checkMark()->visibleFlag());
  f.stage.grab(frame);
  f.driver.wait(500);
  const QRgb chosen = shotAt(f.stage.grab(frame));
  QVERIFY2(chosen != unchosen, qPrintable(QColor(chosen).name()));
  f.chart.session.buoys->toggleBuoy(b);
  f.stage.grab(frame);
  f.driver.wait(500);
  QCOMPARE(shotAt(f.stage.grab(frame)), unchosen);
}

void OverlaysTest::anItemAtABadPositionIsSkipped_data() {
  QTest::addColumn<QString>("lat");
  QTest::addColumn<QString>("lon");
  QTest::addColumn<QString>("problem");
  QTest::newRow("minutes nan") << "N.33.nan"
                               << "W.118.10"
                               << R"(latitude "N.33.nan": minutes "nan" is not finite)";
  QTest::newRow("seconds inf") << "N.33.10"
                               << "W.118.10.inf"
                               << R"(longitude "W.118.10.inf": seconds "inf" is not finite)";
  QTest::newRow("minutes -inf") << "N.33.-inf"
                                << "W.118.10"
                                << R"(latitude "N.33.-inf": minutes "-inf" is not finite)";
  QTest::newRow("minutes 1e308") << "N.33.1e308"
                                 << "W.118.10"
                                 << R"(latitude "N.33.1e308": minutes "1e308" is outside 0 to 60)";
  QTest::newRow("seconds -1e308") << "N.33.10.-1e308"
                                  << "W.118.10"
                                  << R"(latitude "N.33.10.-1e308": seconds "-1e308" is outside 0 to 60)";
  QTest::newRow("degrees a huge int") << "N.33.10"
                                      << "W.2000000000.10"
                                      << R"(longitude "W.2000000000.10": degrees "2000000000" is outside -180 to 180)";
}

// An item whose position holds a number that is not finite or out of range is
// left out with a line saying why; the next item is drawn where it belongs.
void OverlaysTest::anItemAtABadPositionIsSkipped() {
  QFETCH(QString, lat);
  QFETCH(QString, lon);
  QFETCH(QString, problem);
  OverlayFixture f;
  testing::TestConsole console(f.root());
  f.hotBites(hotBite(lat, lon, "1", "Bad") + hotBite("N.33.15", "W.118.10", "2", "Good"));
  f.buoys(buoy("1", "Bad", lat, lon) + buoy("2", "Good", "N.33.20", "W.118.20"));
  f.depthLabels(QStringLiteral("<item name=\"Bad\" latitude=\"%1\" longitude=\"%2\" font=\"12\"/>"
                               "<item name=\"Good\" latitude=\"N.32.42\" longitude=\"W.119.07\" font=\"12\"/>")
                    .arg(lat, lon));
  const auto at = [&f](const char *lat, const char *lon) {
    return QPointF(f.nav()->getXPositionByLongitude(QString::fromLatin1(lon)),
                   f.nav()->getYPositionByLatitude(QString::fromLatin1(lat)));
  };
  const QList<HotByteVO *> bites = f.markers();
  QCOMPARE(bites.size(), 1);
  QCOMPARE(bites[0]->Title, QStringLiteral("Good"));
  QCOMPARE(bites[0]->pos(), at("N.33.15", "W.118.10") - QPointF(1, 1) / 15);
  QCOMPARE(bites[0]->findByName(QStringLiteral("label"))->dumpText(), QStringLiteral("1"));
  QCOMPARE(f.chart.session.hotBiteReport->rows().size(), 1);
  const QList<BuoysVO *> buoys = f.buoyMarkers();
  QCOMPARE(buoys.size(), 1);
  QCOMPARE(buoys[0]->Label, QStringLiteral("Good"));
  const QList<BythemetryVO *> depths = f.chart.session.depths->labels();
  QCOMPARE(depths.size(), 1);
  QCOMPARE(depths[0]->Title, QStringLiteral("Good"));
  QCOMPARE(depths[0]->pos(), at("N.32.42", "W.119.07") - QPointF(3, 1));
  for (const char *step :
       {"HotByteLocation::drawLocation::", "BuoysLocation::drawLocation::", "BythemetryLocation::drawLocation::"}) {
    const QString prefix = QString::fromLatin1(step);
    QCOMPARE(console.lines(prefix), QStringList{prefix + u"item \"Bad\" skipped: " + problem});
  }
}

// A section of thousands of items: each overlay shows the first
// MAX_MARKERS and says so in a diagnostic line.
void OverlaysTest::markersAreCapped_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("line");
  QTest::newRow("hot bites") << QStringLiteral("hotbytes") << QStringLiteral("HotByteLocation::drawLocation::");
  QTest::newRow("buoys") << QStringLiteral("buoys") << QStringLiteral("BuoysLocation::drawLocation::");
  QTest::newRow("depth labels") << QStringLiteral("bathymetry") << QStringLiteral("BythemetryLocation::drawLocation::");
}

void OverlaysTest::markersAreCapped() {
  QFETCH(QString, kind);
  QFETCH(QString, line);
  OverlayFixture f;
  testing::TestConsole console(f.root());
  const int count = overlays::MAX_MARKERS + 200;
  QString items;
  for (int i = 0; i < count; ++i) {
    const QString lat = QStringLiteral("N.33.%1").arg(i % 60), lon = QStringLiteral("W.118.%1").arg(i % 60);
    items +=
        kind == u"hotbytes" ? hotBite(lat, lon)
        : kind == u"buoys"
            ? buoy(QString::number(i + 1), QStringLiteral("B%1").arg(i), lat, lon)
            : QStringLiteral("<item name=\"D%1\" latitude=\"%2\" longitude=\"%3\" font=\"12\"/>").arg(i).arg(lat, lon);
  }
  int shown = 0;
  if (kind == u"hotbytes") {
    f.hotBites(items);
    shown = int(f.markers().size());
    QCOMPARE(f.chart.session.hotBiteReport->rows().size(), shown);
  } else if (kind == u"buoys") {
    f.buoys(items);
    shown = int(f.buoyMarkers().size());
  } else {
    f.depthLabels(items);
    shown = int(f.chart.session.depths->labels().size());
  }
  QCOMPARE(shown, overlays::MAX_MARKERS);
  QCOMPARE(console.lines(line),
           QStringList{line + QStringLiteral("%1 items, the first %2 shown").arg(count).arg(shown)});
}

FISHCHART_TEST_MAIN(OverlaysTest)
#include "tst_overlays.moc"

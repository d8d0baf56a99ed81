#include "TestSupport.h"

#include "reports/SunMoon.h"

#include "shell/Global.h"

#include "platform/Assets.h"
#include "platform/Clock.h"
#include "platform/TextField.h"

#include <QDomDocument>
#include <QSignalSpy>

using platform::DisplayObject;

namespace {
QDomElement sunmoon(QDomDocument &doc, const QMap<QString, QString> &values) {
  QDomElement section = doc.createElement(QStringLiteral("sunmoon"));
  doc.appendChild(section);
  for (auto it = values.begin(); it != values.end(); ++it) {
    QDomElement e = doc.createElement(it.key());
    e.appendChild(doc.createTextNode(it.value()));
    section.appendChild(e);
  }
  return section;
}

QString text(const DisplayObject *panel, const char *name) {
  auto *f = panel->child<platform::TextField>(QString::fromLatin1(name));
  return f ? f->text() : QStringLiteral("<missing>");
}

// Share of the disc's pixels in picture frame that are lit (bright), and of
// its right half.
struct Light {
  qreal whole = 0, right = 0;
};
Light lightOf(DisplayObject *moon, int frame) {
  moon->gotoAndStop(frame);
  const int r = 36; // inside the rim
  QImage image = moon->renderToImage(QRectF(-r, -r, 2 * r, 2 * r), 2);
  int inside = 0, lit = 0, rightInside = 0, rightLit = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      qreal dx = (x + 0.5) / 2 - r, dy = (y + 0.5) / 2 - r;
      if (dx * dx + dy * dy > r * r)
        continue;
      bool bright = QColor(image.pixel(x, y)).lightness() > 150;
      ++inside;
      lit += bright;
      if (dx > 0) {
        ++rightInside;
        rightLit += bright;
      }
    }
  return {qreal(lit) / inside, qreal(rightLit) / rightInside};
}
} // namespace

class SunMoonTest : public QObject {
  Q_OBJECT
  std::unique_ptr<testing::StageFixture> f;
  QPointer<SunMoon> panel;

private slots:
  void init() {
    Global::setRunMode(Global::MOBILE_MODE);
    f = std::make_unique<testing::StageFixture>();
    panel = new SunMoon;
    f->root()->addChild(panel);
  }
  void cleanup() {
    f.reset();
    Global::setRunMode(Global::PC_MODE);
  }

  void phaseTable_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<int>("picture");
    QTest::newRow("30 45") << "30"
                           << "45"
                           << "Waxing crescent" << 5;
    QTest::newRow("45 30") << "45"
                           << "30"
                           << "Waning crescent" << 19;
    QTest::newRow("60 50") << "60"
                           << "50"
                           << "Third quarter" << 17;
    QTest::newRow("40 50") << "40"
                           << "50"
                           << "First quarter" << 6;
    QTest::newRow("99 100") << "99"
                            << "100"
                            << "Full moon" << 24;
    QTest::newRow("100 99") << "100"
                            << "99"
                            << "Waning gibbous" << 13;
    QTest::newRow("c 0 after a full moon") << "100"
                                           << "0"
                                           << "New Moon" << 23;
    QTest::newRow("c 0 before a crescent") << "0"
                                           << "0"
                                           << "New Moon" << 23;
    QTest::newRow("empty currentpercent") << "12"
                                          << ""
                                          << "New Moon" << 23;
    QTest::newRow("70 70") << "70"
                           << "70"
                           << "Waning gibbous" << 15;
    QTest::newRow("first waxing picture") << "0.4"
                                          << "1"
                                          << "Waxing crescent" << 1;
    QTest::newRow("49 waxing") << "40"
                               << "49"
                               << "Waxing crescent" << 5;
    QTest::newRow("51 waxing") << "45"
                               << "51"
                               << "Waxing gibbous" << 6;
    QTest::newRow("last waxing picture") << "90"
                                         << "99"
                                         << "Waxing gibbous" << 10;
    QTest::newRow("last waning picture") << "12"
                                         << "9"
                                         << "Waning crescent" << 22;
    QTest::newRow("decimals truncated") << "45.9"
                                        << "45.2"
                                        << "Waning crescent" << 18;
    QTest::newRow("not a number is 0") << "many"
                                       << "30"
                                       << "Waxing crescent" << 4;
    QTest::newRow("missing beforepercent") << QString() << "80"
                                           << "Waxing gibbous" << 9;
    QTest::newRow("1e308 is refused like a non-number") << "1e308"
                                                        << "30"
                                                        << "Waxing crescent" << 4;
    QTest::newRow("past 100 is refused") << "150"
                                         << "30"
                                         << "Waxing crescent" << 4;
    QTest::newRow("inf is refused") << "12"
                                    << "inf"
                                    << "New Moon" << 23;
  }
  void phaseTable() {
    QFETCH(QString, before);
    QFETCH(QString, current);
    QFETCH(QString, phase);
    QFETCH(int, picture);
    QDomDocument doc;
    QMap<QString, QString> values{{QStringLiteral("label1"), QStringLiteral("Waxing")},
                                  {QStringLiteral("currentpercent"), current}};
    if (!before.isNull())
      values.insert(QStringLiteral("beforepercent"), before);
    panel->update(sunmoon(doc, values));
    QCOMPARE(text(panel, "txtPhases"), phase);
    QCOMPARE(panel->moonPicture(), picture);
  }

  void textsAndPrint() {
    QDomDocument doc;
    panel->update(sunmoon(doc, {{QStringLiteral("date"), QStringLiteral("Wednesday, December 23, 2026")},
                                {QStringLiteral("sunrise"), QStringLiteral("6:52 AM PST")},
                                {QStringLiteral("sunset"), QStringLiteral("4:48 PM PST")},
                                {QStringLiteral("label1"), QStringLiteral("Waxing")},
                                {QStringLiteral("label2"), QStringLiteral("91% illuminated")},
                                {QStringLiteral("beforepercent"), QStringLiteral("84.6")},
                                {QStringLiteral("currentpercent"), QStringLiteral("91.3")}}));
    QCOMPARE(text(panel, "txtDate"), QStringLiteral("Wednesday, December 23, 2026"));
    QCOMPARE(text(panel, "txtSunrise"), QStringLiteral("Sunrise: 6:52 AM PST"));
    QCOMPARE(text(panel, "txtSunset"), QStringLiteral("Sunset: 4:48 PM PST"));
    QCOMPARE(text(panel, "txtPhases"), QStringLiteral("Waxing gibbous"));
    QCOMPARE(text(panel, "txtPercent"), QStringLiteral("91% illuminated"));
    QCOMPARE(panel->moonPicture(), 10);

    std::unique_ptr<DisplayObject> page(platform::Assets::create(QStringLiteral("SunMoonBG")));
    panel->printSunMoonPhase(page.get());
    for (const char *name : {"txtDate", "txtSunrise", "txtSunset", "txtPhases", "txtPercent"})
      QCOMPARE(text(page.get(), name), text(panel, name));
    QCOMPARE(page->childByName(QStringLiteral("mcMoon"))->currentFrame(), 10);

    // A document without the section: the texts say so by their labels alone.
    panel->update(QDomElement());
    QCOMPARE(text(panel, "txtSunrise"), QStringLiteral("Sunrise: "));
    QCOMPARE(text(panel, "txtPhases"), QStringLiteral("New Moon"));
    QCOMPARE(panel->moonPicture(), 23);
  }

  // Hidden at 0.2 at the start; open grows it to full size in 500 ms with
  // the panel raised and busy, and close hides it at once and shrinks it
  // back while hidden. At full size it lies at (3, -20.5) in its parent.
  void opensAndClosesOnTheClock() {
    auto *sibling = new DisplayObject(f->root());
    sibling->setName(QStringLiteral("above"));
    QVERIFY(!panel->visibleFlag());
    QCOMPARE(panel->scaleX(), SunMoon::HIDDEN_SCALE);
    QVERIFY(!panel->isBusy());

    panel->showHide();
    QVERIFY(panel->visibleFlag());
    QVERIFY(panel->isBusy());
    QCOMPARE(f->root()->children().last(), panel.data());
    QCOMPARE(panel->scaleX(), SunMoon::HIDDEN_SCALE);
    f->driver.wait(240);
    QVERIFY(panel->scaleX() > 0.4 && panel->scaleX() < 0.8);
    QCOMPARE(panel->scaleY(), panel->scaleX());
    QVERIFY(panel->isBusy());
    f->driver.wait(272);
    QCOMPARE(panel->scaleX(), 1.0);
    QVERIFY(!panel->isBusy());
    QRectF full = panel->getBounds();
    QCOMPARE(full.left(), SunMoon::LEFT);
    QCOMPARE(full.top(), SunMoon::TOP);

    panel->showHide();
    QVERIFY(!panel->visibleFlag());
    QVERIFY(panel->isBusy());
    panel->showHide(); // ignored while it shrinks
    QVERIFY(!panel->visibleFlag());
    f->driver.wait(512);
    QCOMPARE(panel->scaleX(), SunMoon::HIDDEN_SCALE);
    QVERIFY(!panel->isBusy());
    QVERIFY(!panel->visibleFlag());
    // Scaled about its centre: the centre stays where it was at full size.
    QCOMPARE(panel->getBounds().center(), full.center());
  }

  void twoTapsWithinHalfASecondLeaveItOpen() {
    panel->showHide();
    f->driver.wait(304);
    panel->showHide();
    f->driver.wait(400);
    QVERIFY(panel->visibleFlag());
    QCOMPARE(panel->scaleX(), 1.0);
    QVERIFY(!panel->isBusy());
  }

  // The close button closes even while the panel grows, and tells the menu.
  void closeButtonWhileOpening() {
    panel->showHide();
    f->driver.wait(400);
    QSignalSpy closed(panel.data(), &SunMoon::closeTapped);
    DisplayObject *close = panel->childByName(QStringLiteral("btnClose"));
    QVERIFY(close);
    f->driver.tap(close->getBounds().center());
    QCOMPARE(closed.size(), 1);
    QVERIFY(!panel->visibleFlag());
    QVERIFY(panel->isBusy());
    f->driver.wait(512);
    QCOMPARE(panel->scaleX(), SunMoon::HIDDEN_SCALE);
    QVERIFY(!panel->isBusy());
  }

  // Another pop-up opening closes this one at once, mid-animation too.
  void closedAtOnce() {
    panel->showHide();
    f->driver.wait(200);
    panel->onHideTweenCompleted();
    QVERIFY(!panel->visibleFlag());
    QVERIFY(!panel->isBusy());
    QCOMPARE(panel->scaleX(), SunMoon::HIDDEN_SCALE);
    f->driver.wait(600);
    QCOMPARE(panel->scaleX(), SunMoon::HIDDEN_SCALE);
    panel->showHide();
    QVERIFY(panel->visibleFlag());
  }

  // The pictures light the part of the disc their phase lights: the waxing
  // moon on the right, the waning moon on the left, growing picture by
  // picture; the new moon is dark and the full moon lit.
  void picturesLightTheirPhase() {
    DisplayObject *moon = panel->childByName(QStringLiteral("mcMoon"));
    QVERIFY(moon);
    QCOMPARE(moon->totalFrames(), 24);
    // Pictures 5 and 18 both stand for 40 to 49 percent.
    Light crescentWaxing = lightOf(moon, 5), crescentWaning = lightOf(moon, 18);
    QVERIFY2(crescentWaxing.right > 0.75 && crescentWaning.right < 0.05,
             qPrintable(QStringLiteral("%1 %2").arg(crescentWaxing.right).arg(crescentWaning.right)));
    QVERIFY(std::abs(crescentWaxing.whole - crescentWaning.whole) < 0.05);
    QVERIFY(lightOf(moon, 23).whole < 0.02);
    QVERIFY(lightOf(moon, 24).whole > 0.95);
    qreal previous = 0;
    for (int picture = 1; picture <= 10; ++picture) {
      Light l = lightOf(moon, picture);
      QVERIFY2(l.whole > previous, qPrintable(QStringLiteral("waxing picture %1").arg(picture)));
      QVERIFY(std::abs(l.whole - (picture - 0.5) / 10) < 0.06);
      QVERIFY(l.right >= l.whole);
      previous = l.whole;
    }
    previous = 0;
    for (int picture = 22; picture >= 13; --picture) {
      Light l = lightOf(moon, picture);
      QVERIFY2(l.whole > previous, qPrintable(QStringLiteral("waning picture %1").arg(picture)));
      QVERIFY(std::abs(l.whole - ((22 - picture) * 10 + 5) / 100.0) < 0.06);
      QVERIFY(l.right <= l.whole);
      previous = l.whole;
    }
  }
};

FISHCHART_TEST_MAIN(SunMoonTest)
#include "tst_sunmoon.moc"

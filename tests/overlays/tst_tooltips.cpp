/*
 * Drives a chart fixture with simulated taps and touches, and checks the cards that hot-bite and
 * buoy markers open: their text, layout, stacking, links, and effect on gestures and session
 * state. A test builds its own OverlayFixture, feeds it hot-bite or buoy items, taps the resulting
 * markers and finds the open cards through holders(). Results are read from the card itself and
 * from the session's hot-bite and buoy objects. Holders go away only some time after a close, so
 * settleDeleted() has to run before they are counted or listed again. The run mode is global and
 * must be set before the fixture is built.
 */
#include "OverlayFixture.h"

#include "platform/TextField.h"

#include <QDesktopServices>
#include <QTemporaryFile>
#include <QUrl>

using namespace overlaytest;
using platform::DisplayObject;

namespace {
// Whatever the app asks the system to open, by scheme.
class OpenedLinks : public QObject {
  Q_OBJECT
public:
  // Qt calls the handler by its slot name, so "open" must stay an invokable slot taking one QUrl.
  // While an object of this class lives, openUrl() calls for these four schemes end in its list
  // instead of reaching the system.
  OpenedLinks() {
    for (const char *scheme : {"http", "https", "file", "javascript"})
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
  }
  // URL handlers are process-wide, so they are taken back here and later tests do not inherit this
  // recorder.
  ~OpenedLinks() override {
    for (const char *scheme : {"http", "https", "file", "javascript"})
      QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }
  QList<QUrl> urls;
public slots:
  void open(const QUrl &url) { urls << url; }
};

// Left side of the chart, where no card lies.
const QString WEST = QStringLiteral("W.119.10");
} // namespace

// Qt Test runs the private slots as tests, except init() and cleanup(), which surround each test,
// and the slot ending in _data, which supplies rows to its namesake.
class TooltipsTest : public QObject {
  Q_OBJECT
private slots:
  // Mobile mode is the default for the tests; the desktop test overrides it as its first step.
  // cleanup() also runs after a failed test, so the global mode does not leak into the next one.
  void init() { Global::setRunMode(Global::MOBILE_MODE); }
  void cleanup() { Global::setRunMode(Global::PC_MODE); }
  void hotBiteCardShowsItsTexts();
  void noteIsCutAtACharacter_data();
  void noteIsCutAtACharacter();
  void cardLayout();
  void openCardBlocksPansAndPinches();
  void closingAHotBiteCardClearsBothFlags();
  void cardsOverCardsCloseOneByOne();
  void longTextIsClippedAndTheCardDoesNotGrow();
  void buoySlots();
  void threeChosenHideTheToggleOfAFourth();
  void hostileCardReadsNothingAndOpensNothing();
  void desktopModeOpensByClickAndSetsNoFlag();
};

void TooltipsTest::hotBiteCardShowsItsTexts() {
  OverlayFixture f;
  QString note;
  // Numbered words make every stretch of the note distinct, so a cut one character off is noticed.
  // The first 100 characters end in "word1", out of "word15"; the 101st is the "5".
  for (int i = 0; note.size() < 250; ++i)
    note += QStringLiteral("word%1 ").arg(i);
  note.truncate(250);
  f.hotBites(hotBite("N.33.20", WEST, "1", "Bluefin Tuna", "Tuna", note));
  HotByteVO *m = f.markers().at(0);
  f.tapMarker(m);
  const auto cards = f.holders<TooltipInitializer>();
  QCOMPARE(cards.size(), 1);
  Tooltip *card = cards[0]->tooltip();
  const QString html = card->textField()->htmlText();
  // The space and closing tag right after the 100 characters pin the end of the cut in the HTML,
  // while the check against left(101) below pins it in the visible text.
  QVERIFY(html.contains(QStringLiteral("Note:") + note.left(100) + QStringLiteral(" </p>")));
  QVERIFY(html.startsWith(QStringLiteral("<p align=\"center\"><font color=\"#000000\" size=\"12\"")));
  const QString shown = card->textField()->text();
  QVERIFY(shown.contains(QStringLiteral("Bluefin Tuna")));
  QVERIFY(shown.contains(QStringLiteral("06/15/2025")));
  QVERIFY(shown.contains(QStringLiteral("Note:") + note.left(100)));
  QVERIFY(!shown.contains(note.left(101)));
  QVERIFY(f.chart.session.hotBites->HotByteSelected);
  QCOMPARE(card->item(), m);
}

// The card shows the note's first 100 characters as the reader sees them: an
// entity is one character and a tag none, and neither is ever cut in two.
void TooltipsTest::noteIsCutAtACharacter_data() {
  QTest::addColumn<QString>("note");
  QTest::addColumn<QString>("shown"); // what the card shows after "Note:"
  // The prefixes leave room for three, two or one more character before the limit of 100, so each
  // row places its special text right at the cut.
  const QString a97(97, u'a'), a98(98, u'a'), a99(99, u'a');
  // Counting raw characters would stop after 97 letters plus "&gt", in the middle of an entity.
  // Counted as shown, three of the four entities fit: 97 + 3 = 100.
  QTest::newRow("entity across the cut") << a97 + QStringLiteral("&gt;&gt;&gt;&gt;") << a97 + QStringLiteral(">>>");
  QTest::newRow("entity at the last character") << a99 + QStringLiteral("&amp; more") << a99 + QStringLiteral("&");
  QTest::newRow("numeric entity") << a98 + QStringLiteral("&#60;&#x3e;&#60;") << a98 + QStringLiteral("<>");
  QTest::newRow("tag across the cut") << a98 + QStringLiteral("<b>bold</b>") << a98 + QStringLiteral("bo");
  // The 98 bold letters plus "x" and "y" make 100, so "z" is dropped although the raw markup
  // passed 100 characters long before.
  QTest::newRow("tags take no room") << QStringLiteral("<b>") + a98 + QStringLiteral("</b><i>xyz</i>")
                                     << a98 + QStringLiteral("xy");
  // The escaped bracket counts as one character, so 97 + "<", "s" and "c" reach 100. The tag stays
  // visible text and is not taken for markup.
  QTest::newRow("escaped script, as served")
      << a97 + QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;") << a97 + QStringLiteral("<sc");
  QTest::newRow("a stray ampersand is a character") << a99 + QStringLiteral("& b") << a99 + QStringLiteral("&");
  // The fish takes two UTF-16 units in a QString. The expected text is therefore 101 units long
  // but 100 characters, and cutting at 100 units would leave half a surrogate pair.
  QTest::newRow("a character beyond 16 bits at the cut")
      << a99 + QString::fromUtf8("\xF0\x9F\x90\x9F\xF0\x9F\x90\x9F") << a99 + QString::fromUtf8("\xF0\x9F\x90\x9F");
  // The letter and its combining accent are two code points that count as one character, so both
  // are kept as the hundredth.
  QTest::newRow("an accent stays with its letter")
      << a99 + QString::fromUtf8("e\xCC\x81 more") << a99 + QString::fromUtf8("e\xCC\x81");
}

void TooltipsTest::noteIsCutAtACharacter() {
  QFETCH(QString, note);
  QFETCH(QString, shown);
  OverlayFixture f;
  f.hotBites(hotBite("N.33.20", WEST, "1", "Bluefin Tuna", "Tuna", note));
  f.tapMarker(f.markers().at(0));
  const QString text = f.holders<TooltipInitializer>().at(0)->tooltip()->textField()->text();
  const qsizetype at = text.indexOf(QStringLiteral("Note:"));
  QVERIFY(at >= 0);
  // The 5 skips "Note:" itself. Trimming drops the space the card puts behind the note, so no
  // expected text in the rows may end in a blank.
  QCOMPARE(text.mid(at + 5).trimmed(), shown);
}

void TooltipsTest::cardLayout() {
  OverlayFixture f;
  f.hotBites(hotBite("N.33.20", WEST));
  f.buoys(buoy("1", "A", "N.33.40", WEST));
  f.tapMarker(f.markers().at(0));
  Tooltip *card = f.holders<TooltipInitializer>().at(0)->tooltip();
  QCOMPARE(card->pos(), QPointF(0, 0));
  QCOMPARE(card->backdrop()->getBounds(), QRectF(0, 0, 480, 320));
  QVERIFY(!card->backdrop()->mouseEnabled());
  // The card is a 250 by 250 square centred on the 480 by 320 backdrop: (480 - 250) / 2 = 115 and
  // (320 - 250) / 2 = 35.
  QCOMPARE(card->card()->pos(), QPointF(115, 35));
  QCOMPARE(card->textField()->pos(), QPointF(10, 35));
  QCOMPARE(QSizeF(card->textField()->fieldWidth(), card->textField()->fieldHeight()), QSizeF(230, 180));
  QCOMPARE(card->textField()->defaultTextFormat().align, platform::TextFormat::Justify);
  DisplayObject *close = card->closeButton();
  // Measured in the card's own coordinates, the button's centre lies 10 in from the right edge
  // (250 - 240) and 10 down from the top.
  QCOMPARE(close->getBounds(card->card()).center(), QPointF(240, 10));
  // The card fades in over a second with a strong ease-out.
  QCOMPARE(card->card()->alpha(), 0.0);
  // About half the second has passed, where a quintic ease-out gives 1 - 0.5^5 = 0.969; a linear
  // fade would stand near 0.5. The backdrop is already opaque, so only the card fades. The second
  // wait brings the total to 1016 ms, past the end.
  f.driver.wait(496);
  QVERIFY(qAbs(card->card()->alpha() - (1 - std::pow(0.5, 5))) < 0.05);
  QCOMPARE(card->backdrop()->alpha(), 1.0);
  f.driver.wait(520);
  QCOMPARE(card->card()->alpha(), 1.0);
  f.tapCentre(close);
  f.settleDeleted();

  f.tapBuoy(f.buoyMarkers().at(0));
  TooltipBuoys *buoyCard = f.holders<TooltipInitializerBuoys>().at(0)->tooltip();
  QCOMPARE(buoyCard->textField()->pos(), QPointF(15, 15));
  QCOMPARE(buoyCard->textField()->defaultTextFormat().align, platform::TextFormat::Center);
  DisplayObject *toggle = buoyCard->toggle();
  // The toggle sits in the lower left corner, 10 from the left and bottom edges of the 250-high
  // card, whatever its own height is.
  QCOMPARE(toggle->pos(), QPointF(10, 250 - toggle->height() - 10));
  QCOMPARE(toggle->currentFrame(), 1);
  QVERIFY(buoyCard->textField()->text().contains(QStringLiteral("Buoys History")));
  QVERIFY(buoyCard->textField()->text().contains(QStringLiteral("(opens in browser)")));
}

void TooltipsTest::openCardBlocksPansAndPinches() {
  OverlayFixture f;
  // Near the chart's centre, so that the marker is in the window at scale 4.
  f.hotBites(hotBite("N.33.20", QStringLiteral("W.118.10")));
  f.zoomTo(3);
  f.tapMarker(f.markers().at(0));
  QVERIFY(f.chart.session.hotBites->HotByteSelected);
  // Position and zoom are taken after the card has opened, so any change measured below comes from
  // the gestures alone.
  const QPointF start = f.map()->MainArea()->pos();
  const qreal zoom = f.chart.zoom->Zoom();
  // A pan beginning elsewhere on the chart, outside the card.
  QPointF p(60, 280);
  // The card spans x from 115 to 365, and this drag runs from x = 60 to x = 100. It stays clear of
  // the card, so the card's area merely covering the chart cannot explain a chart that stands
  // still.
  f.driver.touch(0, QStringLiteral("begin"), p);
  f.driver.touch(0, QStringLiteral("move"), p + QPointF(40, -30));
  f.driver.touch(0, QStringLiteral("end"), p + QPointF(40, -30));
  QCOMPARE(f.map()->MainArea()->pos(), start);
  // And a pinch.
  f.driver.touch(0, QStringLiteral("begin"), QPointF(40, 100));
  // The fingers move from about 165 to 209 apart, a spread that would change the zoom if the pinch
  // were let through.
  f.driver.touch(1, QStringLiteral("begin"), QPointF(80, 260));
  f.driver.touch(1, QStringLiteral("move"), QPointF(100, 300));
  f.driver.touch(1, QStringLiteral("end"), QPointF(100, 300));
  f.driver.touch(0, QStringLiteral("end"), QPointF(40, 100));
  QCOMPARE(f.chart.zoom->Zoom(), zoom);
  // Touches that began while the card was open must not stay counted after the fingers lift.
  QCOMPARE(f.nav()->touchCount(), 0);
  // Closed, the chart pans again.
  f.tapCentre(f.holders<TooltipInitializer>().at(0)->tooltip()->closeButton());
  QVERIFY(!f.chart.session.hotBites->HotByteSelected);
  // The same drag as before now moves the chart, which shows that the earlier one was held back by
  // the card and not too short to count.
  f.driver.touch(0, QStringLiteral("begin"), p);
  f.driver.touch(0, QStringLiteral("move"), p + QPointF(40, -30));
  f.driver.touch(0, QStringLiteral("end"), p + QPointF(40, -30));
  QVERIFY(f.map()->MainArea()->pos() != start);
}

void TooltipsTest::closingAHotBiteCardClearsBothFlags() {
  OverlayFixture f;
  f.hotBites(hotBite("N.33.20", WEST));
  f.buoys(buoy("1", "A", "N.32.40", WEST));
  f.tapBuoy(f.buoyMarkers().at(0));
  // Both kinds of card can be open together. Here the buoy card comes first and the hot-bite card
  // is opened over it.
  QVERIFY(f.chart.session.buoys->BuoysSelected && !f.chart.session.hotBites->HotByteSelected);
  f.tapMarker(f.markers().at(0));
  QVERIFY(f.chart.session.hotBites->HotByteSelected);
  f.tapCentre(f.holders<TooltipInitializer>().at(0)->tooltip()->closeButton());
  f.settleDeleted();
  // The buoy flag falls too, although the buoy card is still open, as the count of 1 below shows.
  // The flags therefore do not tell which cards are on screen.
  QVERIFY(!f.chart.session.buoys->BuoysSelected && !f.chart.session.hotBites->HotByteSelected);
  QCOMPARE(f.holders<TooltipInitializer>().size(), 0);
  QCOMPARE(f.holders<TooltipInitializerBuoys>().size(), 1);

  // Closing a buoy card leaves the hot-bite flag as it was.
  f.tapMarker(f.markers().at(0));
  f.tapBuoy(f.buoyMarkers().at(0));
  // The buoy card from the first half was never closed, so this is the second one; last() picks
  // the newer card on top.
  QCOMPARE(f.holders<TooltipInitializerBuoys>().size(), 2);
  f.tapCentre(f.holders<TooltipInitializerBuoys>().last()->tooltip()->closeButton());
  QVERIFY(!f.chart.session.buoys->BuoysSelected);
  QVERIFY(f.chart.session.hotBites->HotByteSelected);
}

void TooltipsTest::cardsOverCardsCloseOneByOne() {
  OverlayFixture f;
  f.hotBites(hotBite("N.33.20", WEST, "1", "Dorado") + hotBite("N.32.40", WEST, "2", "Bonito"));
  f.tapMarker(f.markers().at(0));
  f.tapMarker(f.markers().at(1));
  auto cards = f.holders<TooltipInitializer>();
  QCOMPARE(cards.size(), 2);
  QVERIFY(cards[1]->tooltip()->textField()->text().contains(QStringLiteral("Bonito")));
  // A higher child index is drawn later and so lies on top.
  QVERIFY(f.root()->childIndex(cards[1]) > f.root()->childIndex(cards[0]));
  // The top card's close button lies over the one below: a tap closes only the top one.
  f.tapCentre(cards[1]->tooltip()->closeButton());
  f.settleDeleted();
  // The list is fetched again because the old one still points to the holder that was just
  // deleted.
  cards = f.holders<TooltipInitializer>();
  QCOMPARE(cards.size(), 1);
  QVERIFY(cards[0]->tooltip()->textField()->text().contains(QStringLiteral("Dorado")));
  f.tapCentre(cards[0]->tooltip()->closeButton());
  f.settleDeleted();
  QCOMPARE(f.holders<TooltipInitializer>().size(), 0);
}

void TooltipsTest::longTextIsClippedAndTheCardDoesNotGrow() {
  OverlayFixture f;
  // Thirty repeats of a 38-character sentence give 1140 characters, far more than a field of 230
  // by 180 can show.
  QString longNote;
  for (int i = 0; i < 30; ++i)
    longNote += QStringLiteral("A long line of the report that wraps. ");
  f.hotBites(hotBite("N.33.20", WEST, "1", "Yellowtail", "Pelagics", QStringLiteral("Short")));
  f.tapMarker(f.markers().at(0));
  // The bounds are copied out as a plain rectangle, taken from a card with a short note, and serve
  // as the size that the overfull buoy card must match.
  const QRectF shortCard = f.holders<TooltipInitializer>().at(0)->tooltip()->card()->getBounds();
  // The buoy description goes in whole: a text far taller than the field.
  f.buoys(buoy("1", "A", "N.32.40", WEST, longNote));
  f.tapBuoy(f.buoyMarkers().at(0));
  TooltipBuoys *card = f.holders<TooltipInitializerBuoys>().at(0)->tooltip();
  // Guards the test itself: unless the text really overflows the field, the clipping checks below
  // would pass without proving anything.
  QVERIFY(card->textField()->textHeight() > 180);
  QCOMPARE(card->textField()->fieldHeight(), 180.0);
  QCOMPARE(card->card()->getBounds(), shortCard);
  // Nothing of the text is drawn below its field.
  f.driver.wait(1000);
  // The wait lets the fade finish, so the card is drawn at full opacity. The scan covers the strip
  // between the field's lower edge (15 + 180, plus one) and the toggle, away from the card's
  // sides. A dark text pixel there fails the lightness check.
  const QImage image = card->card()->renderToImage(QRectF(0, 0, 250, 250));
  const int fieldBottom = int(card->textField()->y() + 180) + 1;
  for (int y = fieldBottom; y < card->toggle()->y() - 1; ++y)
    for (int x = 20; x < 230; ++x)
      QVERIFY2(QColor(image.pixel(x, y)).lightness() > 200, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
}

void TooltipsTest::buoySlots() {
  OverlayFixture f;
  f.buoys(buoy("1", "A", "N.33.40", WEST) + buoy("2", "B", "N.33.10", WEST) + buoy("3", "C", "N.32.45", WEST) +
          buoy("4", "D", "N.32.35", WEST));
  // Both lists record signals in the order they arrive, so the checks below can look at one
  // particular report or at the latest.
  QList<QList<QVariant>> columns;
  QList<bool> hints;
  QObject::connect(f.chart.session.buoys, &BuoysLocation::reportColumn, &f.session,
                   [&columns](int c, const QString &t, const QString &r) {
                     columns.append({c, t, r});
                   });
  QObject::connect(f.chart.session.buoys, &BuoysLocation::noBuoyHint, &f.session, [&hints](bool h) { hints << h; });
  const QList<BuoysVO *> b = f.buoyMarkers();
  // Open the buoy's card, tap its toggle, close the card.
  auto choose = [&f](BuoysVO *buoy) {
    f.tapBuoy(buoy);
    TooltipBuoys *card = f.holders<TooltipInitializerBuoys>().last()->tooltip();
    f.tapCentre(card->toggle());
    // The state has to be read before closing, since settleDeleted() destroys the card.
    const bool checked = card->isBuoysChecked();
    f.tapCentre(card->closeButton());
    f.settleDeleted();
    return checked;
  };
  QVERIFY(choose(b[0]));
  // The first choice switches the "no buoy" hint off, with a single signal.
  QCOMPARE(hints, QList<bool>{false});
  QVERIFY(choose(b[1]));
  QVERIFY(choose(b[2]));
  QCOMPARE(f.chart.session.buoys->Counter, 3);
  for (int i = 0; i < 3; ++i) {
    // Slots are numbered from 1 and filled in the order of choosing: b[0] takes slot 1, b[2] slot
    // 3. The buoy's Ind holds the same number, and 0 means it has no slot.
    QCOMPARE(f.chart.session.buoys->slot(i + 1), b[i]);
    QCOMPARE(b[i]->Ind, i + 1);
    QVERIFY(b[i]->Checked && b[i]->checkMark()->visibleFlag());
  }
  QCOMPARE(columns.at(1), (QList<QVariant>{2, QStringLiteral("B"), QStringLiteral("<b>B</b> report")}));
  // B's card opens with the toggle pressed; a tap takes B out.
  QVERIFY(!choose(b[1]));
  QCOMPARE(f.chart.session.buoys->slot(2), nullptr);
  // Emptying a slot reports its column again, with the placeholder title and no text, so the
  // listener can clear what it showed for B.
  QCOMPARE(columns.last(), (QList<QVariant>{2, BuoysLocation::NO_BUOY_TITLE, QString()}));
  QVERIFY(!b[1]->Checked && !b[1]->checkMark()->visibleFlag() && b[1]->Ind == 0);
  QCOMPARE(f.chart.session.buoys->Counter, 2);
  // D goes into the empty slot 2, not a fourth one.
  QVERIFY(choose(b[3]));
  QCOMPARE(b[3]->Ind, 2);
  QCOMPARE(f.chart.session.buoys->slot(2), b[3]);
  // An event that still arrives with three chosen changes nothing.
  f.chart.session.buoys->toggleBuoy(b[1]);
  // B is toggled directly on the session object because the card of a fourth buoy hides its
  // toggle. With A, C and D chosen it is refused, and the counter stays at 3.
  QVERIFY(!b[1]->Checked);
  QCOMPARE(f.chart.session.buoys->Counter, 3);
  // Taking out the last ones brings back the hint.
  for (BuoysVO *x : {b[0], b[2], b[3]})
    QVERIFY(!choose(x));
  QCOMPARE(f.chart.session.buoys->Counter, 0);
  // The hint returns once the counter is back at 0.
  QCOMPARE(hints.last(), true);
  // A new map load starts with empty slots.
  f.chart.session.buoys->init();
  QCOMPARE(f.chart.session.buoys->slot(1), nullptr);
}

void TooltipsTest::threeChosenHideTheToggleOfAFourth() {
  OverlayFixture f;
  f.buoys(buoy("1", "A", "N.33.40", WEST) + buoy("2", "B", "N.33.10", WEST) + buoy("3", "C", "N.32.45", WEST) +
          buoy("4", "D", "N.32.35", WEST));
  const QList<BuoysVO *> b = f.buoyMarkers();
  // The three are chosen without opening cards, so the fourth buoy's card is the first one on
  // screen.
  for (int i = 0; i < 3; ++i)
    f.chart.session.buoys->toggleBuoy(b[i]);
  f.tapBuoy(b[3]);
  TooltipBuoys *fourth = f.holders<TooltipInitializerBuoys>().last()->tooltip();
  QVERIFY(!fourth->toggle()->visibleFlag());
  f.tapCentre(fourth->closeButton());
  f.settleDeleted();
  f.tapBuoy(b[0]);
  TooltipBuoys *first = f.holders<TooltipInitializerBuoys>().last()->tooltip();
  // A chosen buoy keeps its toggle even when all three slots are taken; otherwise there would be
  // no way to free one from its card.
  QVERIFY(first->toggle()->visibleFlag());
  QVERIFY(first->isBuoysChecked());
}

void TooltipsTest::hostileCardReadsNothingAndOpensNothing() {
  OverlayFixture f;
  OpenedLinks opened;
  // A picture on disk that the card's HTML names: if it were read, it
  // would show as a red block in the card.
  QTemporaryFile picture(QDir::tempPath() + QStringLiteral("/card-XXXXXX.png"));
  QVERIFY(picture.open());
  QImage red(120, 80, QImage::Format_RGB32);
  red.fill(Qt::red);
  red.save(&picture, "PNG");
  // Closing writes the picture out but leaves the file on disk until the object goes out of scope,
  // so the image address in the card points to a readable file throughout the test.
  picture.close();
  const QString file = QUrl::fromLocalFile(picture.fileName()).toString();
  const QString tooltip = QStringLiteral("<img src=\"%1\" width=\"120\" height=\"80\"/><br/>"
                                         "<a href=\"javascript:alert(document.cookie)\">Click me for the report</a>")
                              .arg(file);
  // The local file is passed twice: inside the description as an image, and as the buoy's history
  // link.
  f.buoys(buoy("1", "Evil", "N.33.20", WEST, tooltip, file));
  f.tapBuoy(f.buoyMarkers().at(0));
  TooltipBuoys *card = f.holders<TooltipInitializerBuoys>().at(0)->tooltip();
  f.driver.wait(1000);
  platform::TextField *text = card->textField();
  const QImage shown = text->renderToImage(QRectF(0, 0, text->fieldWidth(), text->fieldHeight()));
  int redPixels = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const QColor c(shown.pixel(x, y));
      // The comparison adds 1 for a strongly red pixel and 0 otherwise. The margins still catch
      // red that was slightly blended in drawing.
      redPixels += c.red() > 200 && c.green() < 60 && c.blue() < 60;
    }
  QCOMPARE(redPixels, 0);
  // Tap every link of the card: the javascript one and the history link to the local file.
  int links = 0;
  // The field is probed on a grid, 4 apart across and 2 down. After a hit the scan goes on 16
  // lower (14 here plus the loop's 2), which steps past that line of text so the same link is not
  // tapped again and again.
  for (qreal y = 1; y < text->fieldHeight(); y += 2)
    for (qreal x = 1; x < text->fieldWidth(); x += 4) {
      const QString href = text->linkAt(QPointF(x, y));
      if (href.isEmpty())
        continue;
      ++links;
      f.driver.tap(text->mapToScene(QPointF(x, y)));
      y += 14;
      break;
    }
  // At least two hits are required, since an empty list of opened links means nothing if no link
  // was tapped.
  QVERIFY2(links >= 2, qPrintable(QString::number(links)));
  QCOMPARE(opened.urls, QList<QUrl>());
  // The card is still there; an ordinary history link opens in the browser.
  QCOMPARE(f.holders<TooltipInitializerBuoys>().size(), 1);
  f.tapCentre(card->closeButton());
  f.settleDeleted();
  f.buoys(buoy("2", "Good", "N.32.40", WEST, QStringLiteral("Fine"), QStringLiteral("https://example.org/b.html")));
  f.tapBuoy(f.buoyMarkers().last());
  // The old text field went away with the first card, so the pointer is set to the new card's
  // field.
  text = f.holders<TooltipInitializerBuoys>().last()->tooltip()->textField();
  // The outer loop ends as soon as a tap has opened something, so exactly one address is expected.
  // Its arrival also shows that the recorder works, which gives the empty list above its weight.
  for (qreal y = 1; y < text->fieldHeight() && opened.urls.isEmpty(); y += 2)
    for (qreal x = 1; x < text->fieldWidth(); x += 4)
      if (!text->linkAt(QPointF(x, y)).isEmpty()) {
        f.driver.tap(text->mapToScene(QPointF(x, y)));
        break;
      }
  QCOMPARE(opened.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.org/b.html"))});
}

void TooltipsTest::desktopModeOpensByClickAndSetsNoFlag() {
  // Replaces the mode that init() has just set, before the fixture is built.
  Global::setRunMode(Global::PC_MODE);
  OverlayFixture f;
  f.hotBites(hotBite("N.33.20", WEST));
  f.tapMarker(f.markers().at(0));
  QCOMPARE(f.holders<TooltipInitializer>().size(), 1);
  // In mobile mode the same tap sets this flag; here the card opens and closes without it.
  QVERIFY(!f.chart.session.hotBites->HotByteSelected);
  f.tapCentre(f.holders<TooltipInitializer>().at(0)->tooltip()->closeButton());
  f.settleDeleted();
  QCOMPARE(f.holders<TooltipInitializer>().size(), 0);
}

// Both Q_OBJECT classes are defined in a .cpp, so their generated meta-object code has to be
// included below them.
FISHCHART_TEST_MAIN(TooltipsTest)
#include "tst_tooltips.moc"

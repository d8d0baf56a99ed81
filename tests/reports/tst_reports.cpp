#include "ServiceTestSupport.h"

#include "reports/ReportPanel.h"
#include "reports/WelCome.h"
#include "reports/WrittenReports.h"

#include "platform/TextField.h"

#include <QBuffer>
#include <QFile>
#include <QSignalSpy>

#include <memory>

using platform::DisplayObject;
using testhttp::Mode;
using testhttp::Route;
using testing::ServiceFixture;

namespace {
QByteArray png(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(0x20, 0x60, 0xA0));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

struct Item {
  QString title;
  QString content;
  QStringList images;
};

QDomDocument reports(const QList<Item> &items) {
  QDomDocument doc;
  QDomElement root = doc.createElement(QStringLiteral("reports"));
  doc.appendChild(root);
  auto text = [&doc](QDomElement parent, const QString &name, const QString &value) {
    QDomElement e = doc.createElement(name);
    e.appendChild(doc.createTextNode(value));
    parent.appendChild(e);
  };
  for (const Item &i : items) {
    QDomElement item = doc.createElement(QStringLiteral("item"));
    root.appendChild(item);
    text(item, QStringLiteral("title"), i.title);
    text(item, QStringLiteral("content"), i.content);
    QDomElement images = doc.createElement(QStringLiteral("images"));
    item.appendChild(images);
    for (const QString &a : i.images)
      text(images, QStringLiteral("image"), a);
  }
  return doc;
}

// What a laid-out tab holds, top to bottom: "text:<plain text>" or
// "picture:<width>x<height>", with each one's y.
struct Piece {
  QString what;
  qreal y;
  qreal height;
};
QList<Piece> pieces(DisplayObject *holder) {
  QList<Piece> out;
  for (DisplayObject *o : holder->children()) {
    if (auto *t = qobject_cast<platform::TextField *>(o))
      out << Piece{u"text:" + t->text().trimmed(), o->y(), t->fieldHeight()};
    else if (qobject_cast<platform::Bitmap *>(o))
      out << Piece{QStringLiteral("picture:%1x%2").arg(qRound(o->width())).arg(qRound(o->height())), o->y(),
                   o->height()};
  }
  std::stable_sort(out.begin(), out.end(), [](const Piece &a, const Piece &b) { return a.y < b.y; });
  return out;
}
QStringList whats(const QList<Piece> &list) {
  QStringList out;
  for (const Piece &p : list)
    out << p.what;
  return out;
}
} // namespace

class ReportsTest : public QObject {
  Q_OBJECT
  std::unique_ptr<ServiceFixture> fx;
  DisplayObject *chartRoot = nullptr;

  QString img(const QString &name) const { return fx->server.urlText(u"/img/" + name); }

  WrittenReports *filledView(const QDomDocument &doc, int tabs = 1) {
    auto *view = new WrittenReports;
    chartRoot->addChild(view);
    view->setPos(3, 143);
    view->setContent(doc);
    bool done = fx->waitUntil(
        [&] {
          for (int i = 1; i <= tabs; ++i)
            if (!view->isLaidOut(i))
              return false;
          return true;
        },
        3000);
    return done ? view : nullptr;
  }

private slots:
  void init() {
    Global::setRunMode(Global::MOBILE_MODE);
    fx = std::make_unique<ServiceFixture>();
    FlashVariable::inst->regionId = QStringLiteral("7");
    Global::stage = fx->root();
    chartRoot = new DisplayObject(fx->root());
    chartRoot->setName(QStringLiteral("BackGroundUI"));
    fx->server.route(QStringLiteral("/img/a.png"), Route(png(120, 60)).type("image/png"));
    fx->server.route(QStringLiteral("/img/b.png"), Route(png(80, 40)).type("image/png"));
    fx->server.route(QStringLiteral("/img/wide.png"), Route(png(908, 300)).type("image/png"));
  }
  void cleanup() {
    chartRoot->removeFromParentAndDelete();
    fx.reset();
    Global::OfflineMode = false;
    Global::setRunMode(Global::PC_MODE);
  }

  // Text and pictures in the order of the markers; the text after a picture
  // starts below it with the gap that ends every text (10); a picture that
  // failed, or a marker without a picture of its own, takes no room.
  void layout_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("images");
    QTest::addColumn<QStringList>("expected");
    QString abc = QStringLiteral("<p>A</p>[image]<p>B</p>[image]<p>C</p>");
    QTest::newRow("two pictures") << abc << QStringList{"a.png", "b.png"}
                                  << QStringList{"text:A", "picture:120x60", "text:B", "picture:80x40", "text:C"};
    QTest::newRow("second failed") << abc << QStringList{"a.png", "missing.png"}
                                   << QStringList{"text:A", "picture:120x60", "text:B", "text:C"};
    QTest::newRow("more markers than pictures")
        << QStringLiteral("<p>A</p>[image]<p>B</p>[image]<p>C</p>[image]<p>D</p>") << QStringList{"a.png"}
        << QStringList{"text:A", "picture:120x60", "text:B", "text:C", "text:D"};
    QTest::newRow("no pictures") << QStringLiteral("<p>Only text</p>") << QStringList{}
                                 << QStringList{"text:Only text"};
  }
  void layout() {
    QFETCH(QString, content);
    QFETCH(QStringList, images);
    QFETCH(QStringList, expected);
    QStringList addresses;
    for (const QString &i : images)
      addresses << img(i);
    WrittenReports *view = filledView(reports({{QStringLiteral("Offshore"), content, addresses}}));
    QVERIFY(view);
    QList<Piece> got = pieces(view->textHolder(1));
    QCOMPARE(whats(got), expected);
    qreal y = 10;
    for (const Piece &p : got) {
      QCOMPARE(p.y, y);
      y += p.what.startsWith(u"picture") ? p.height + 10 : p.height;
    }
    QCOMPARE(view->textHolder(1)->pos(), QPointF(10, 5));
    // Every tab's content area starts at the view's left edge.
    QCOMPARE(view->textHolder(1)->parentObject()->getBounds(view).left(), 0.0);
  }

  // A report of thousands of markers and dozens of pictures: the first
  // MAX_PICTURES pictures are fetched and set in, the text after the last of
  // them runs on in one field, and no text is lost.
  void picturesAndMarkersAreCapped() {
    constexpr int MARKERS = 3000;
    QString content;
    for (int i = 0; i < MARKERS; ++i)
      content += QStringLiteral("<p>P%1</p>[image]").arg(i);
    content += QStringLiteral("<p>end</p>");
    QStringList addresses;
    for (int i = 0; i < WrittenReports::MAX_PICTURES + 10; ++i)
      addresses << img(i % 2 ? QStringLiteral("a.png") : QStringLiteral("b.png"));
    auto *view = new WrittenReports;
    chartRoot->addChild(view);
    view->setContent(reports({{QStringLiteral("Offshore"), content, addresses}}));
    QVERIFY(fx->waitUntil([&] { return view->isLaidOut(1); }, 60000));
    int texts = 0, pictures = 0;
    QString all;
    for (DisplayObject *o : view->textHolder(1)->children()) {
      if (auto *t = qobject_cast<platform::TextField *>(o)) {
        ++texts;
        all += t->text();
      } else if (qobject_cast<platform::Bitmap *>(o)) {
        ++pictures;
      }
    }
    QCOMPARE(pictures, WrittenReports::MAX_PICTURES);
    QCOMPARE(texts, WrittenReports::MAX_PICTURES + 1);
    QCOMPARE(fx->server.requests(QStringLiteral("/img/a.png")).size() +
                 fx->server.requests(QStringLiteral("/img/b.png")).size(),
             WrittenReports::MAX_PICTURES);
    for (int i : {0, WrittenReports::MAX_PICTURES, MARKERS - 1})
      QVERIFY2(all.contains(QStringLiteral("P%1").arg(i)), qPrintable(QString::number(i)));
    QVERIFY(all.endsWith(QStringLiteral("end")));
    QVERIFY(!all.contains(WrittenReports::IMAGE_MARKER));
  }

  // A picture of 4096 x 4096 is decoded at most at the size it is shown
  // (PICTURE_SCALE device pixels to a design pixel of the text's width), and
  // the pictures of all reports share a budget of decoded bytes: those past
  // it are left out like failed ones.
  void picturesAreDecodedAtTheirShownSizeWithinABudget() {
    fx->server.route(QStringLiteral("/img/huge.png"), Route(png(4096, 4096)).type("image/png"));
    WrittenReports *view = filledView(reports({{QStringLiteral("T"), QStringLiteral("A[image]B"), {img("huge.png")}}}));
    QVERIFY(view);
    const qreal textWidth = view->tab(1)->width() - 20;
    platform::Bitmap *picture = nullptr;
    for (DisplayObject *o : view->textHolder(1)->children())
      picture = picture ? picture : qobject_cast<platform::Bitmap *>(o);
    QVERIFY(picture);
    QVERIFY2(picture->image().width() <= textWidth * WrittenReports::PICTURE_SCALE,
             qPrintable(QString::number(picture->image().width())));
    QCOMPARE(picture->image().width(), picture->image().height());
    QVERIFY(std::abs(picture->width() - textWidth) < 0.01);
    view->removeFromParentAndDelete();

    // Tall pictures of 16 MB each: four fit in the budget, over two reports.
    fx->server.route(QStringLiteral("/img/tall.png"), Route(png(1000, 4000)).type("image/png"));
    const QStringList three{img("tall.png"), img("tall.png"), img("tall.png")};
    view = filledView(reports({{QStringLiteral("T1"), QStringLiteral("A[image]B[image]C[image]D"), three},
                               {QStringLiteral("T2"), QStringLiteral("E[image]F[image]G[image]H"), three}}),
                      2);
    QVERIFY(view);
    qint64 decoded = 0;
    int pictures = 0;
    for (int tab : {1, 2})
      for (DisplayObject *o : view->textHolder(tab)->children())
        if (auto *b = qobject_cast<platform::Bitmap *>(o)) {
          ++pictures;
          decoded += b->image().sizeInBytes();
        }
    QCOMPARE(pictures, int(WrittenReports::PICTURE_BUDGET / (1000 * 4000 * 4)));
    QVERIFY(decoded <= WrittenReports::PICTURE_BUDGET);
  }

  // A picture wider than the text is scaled to exactly its width, keeping
  // its proportions; a narrower one keeps its size.
  void widePictureScaled() {
    WrittenReports *view = filledView(
        reports({{QStringLiteral("T"), QStringLiteral("A[image]B[image]C"), {img("wide.png"), img("a.png")}}}));
    QVERIFY(view);
    qreal textWidth = view->tab(1)->width() - 20;
    QList<Piece> got = pieces(view->textHolder(1));
    QCOMPARE(got.size(), 5);
    DisplayObject *wide = nullptr;
    for (DisplayObject *o : view->textHolder(1)->children())
      if (qobject_cast<platform::Bitmap *>(o) && !wide)
        wide = o;
    QVERIFY(wide);
    QCOMPARE(wide->width(), textWidth);
    QCOMPARE(wide->height(), 300 * textWidth / 908);
    QCOMPARE(got[3].what, QStringLiteral("picture:120x60"));
    auto *text = qobject_cast<platform::TextField *>(view->textHolder(1)->childAt(0));
    QCOMPARE(text->fieldWidth(), textWidth);
  }

  // Pictures fetched online are kept in the region's "html_images"; offline
  // the same report is laid out from the store.
  void picturesFromTheStoreOffline() {
    QDomDocument doc = reports({{QStringLiteral("T"), QStringLiteral("A[image]B"), {img("a.png")}}});
    QVERIFY(filledView(doc));
    QVERIFY(QFile::exists(fx->store + u"/R7/html_images/a.png"));
    Global::OfflineMode = true;
    fx->server.removeRoute(QStringLiteral("/img/a.png"));
    WrittenReports *view = filledView(doc);
    QVERIFY(view);
    QCOMPARE(whats(pieces(view->textHolder(1))), QStringList({"text:A", "picture:120x60", "text:B"}));
  }

  // The tabs restack as given; the chosen one stops answering taps; a
  // fourth item is ignored; tabs without an item never answer.
  void tabs() {
    QList<Item> items;
    for (const char *t : {"One", "Two", "Three", "Four"})
      items << Item{QString::fromLatin1(t), QStringLiteral("<p>%1</p>").arg(QString::fromLatin1(t)), {}};
    WrittenReports *view = filledView(reports(items), 3);
    QVERIFY(view);
    auto title = [view](int n) { return view->tab(n)->child<platform::TextField>(QStringLiteral("lblTxt"))->text(); };
    QCOMPARE(QStringList({title(1), title(2), title(3)}), QStringList({"One", "Two", "Three"}));
    QCOMPARE(view->selectedTab(), 1);
    QCOMPARE(view->stackOrder(), QList<int>({3, 2, 1}));
    QCOMPARE(view->tabLook(1), 2);
    auto tapTitle = [&](int n) {
      fx->driver.tap(view->tab(n)->child<platform::TextField>(QStringLiteral("lblTxt"))->getBounds().center());
    };
    tapTitle(2);
    QCOMPARE(view->selectedTab(), 2);
    QCOMPARE(view->stackOrder(), QList<int>({3, 1, 2}));
    QCOMPARE(QList<int>({view->tabLook(1), view->tabLook(2), view->tabLook(3)}), QList<int>({1, 2, 1}));
    tapTitle(2);
    QCOMPARE(view->stackOrder(), QList<int>({3, 1, 2}));
    tapTitle(3);
    QCOMPARE(view->stackOrder(), QList<int>({1, 2, 3}));
    QCOMPARE(QList<int>({view->tabLook(1), view->tabLook(2), view->tabLook(3)}), QList<int>({1, 1, 2}));
    tapTitle(1);
    QCOMPARE(view->selectedTab(), 1);
    // The chosen tab's report is the one seen.
    QCOMPARE(fx->driver.find(QStringLiteral("mcTtl1/cntnr/reportText"))->isVisible(), true);

    WrittenReports *single = filledView(reports({items[0]}));
    QVERIFY(single);
    tapTitle(1);
    fx->driver.tap(single->tab(2)->child<platform::TextField>(QStringLiteral("lblTxt"))->getBounds().center());
    QCOMPARE(single->selectedTab(), 1);
    // No item at all: tab 1 is selected and shows nothing.
    WrittenReports *none = filledView(reports({}), 0);
    QVERIFY(none);
    QCOMPARE(none->selectedTab(), 1);
    QCOMPARE(none->textHolder(1)->numChildren(), 0);
  }

  // A long report scrolls with a flick and settles at its end.
  void flickScrollsToTheEnd() {
    QString longText;
    for (int i = 0; i < 40; ++i)
      longText += QStringLiteral("<p>Line %1 of a long report about the bite.</p>").arg(i);
    WrittenReports *view = filledView(reports({{QStringLiteral("Long"), longText, {}}}));
    QVERIFY(view);
    DisplayObject *holder = view->textHolder(1);
    DisplayObject *mask = holder->parentObject()->childByName(QStringLiteral("msk"));
    QVERIFY(mask);
    qreal contentHeight = pieces(holder).last().y + pieces(holder).last().height;
    QVERIFY(contentHeight > 3 * mask->height());
    QPointF start = mask->getBounds().center() + QPointF(0, 40);
    fx->driver.touch(1, QStringLiteral("begin"), start);
    fx->driver.wait(48);
    fx->driver.touch(1, QStringLiteral("move"), start - QPointF(0, 40));
    fx->driver.wait(48);
    fx->driver.touch(1, QStringLiteral("move"), start - QPointF(0, 80));
    fx->driver.touch(1, QStringLiteral("end"), start - QPointF(0, 80));
    fx->driver.wait(3000);
    // The end: the column's bottom meets the mask's bottom edge (the mask
    // lies 2 below the top of the holder's parent).
    qreal end = mask->y() + mask->height() - contentHeight;
    QVERIFY2(std::abs(holder->y() - end) < 0.5, qPrintable(QStringLiteral("%1 vs %2").arg(holder->y()).arg(end)));
  }

  // The panel: hidden at start, show() toggles, the close button is seen
  // exactly while the panel is, hide() puts it back at x = 3.
  void welcomePanel() {
    auto *panel = new WelCome;
    chartRoot->addChild(panel);
    QCOMPARE(panel->pos(), QPointF(3, 143));
    QVERIFY(!panel->visibleFlag());
    DisplayObject *close = panel->closeButton();
    QVERIFY(close && close->parentObject() == fx->root());
    QVERIFY(!close->visibleFlag());
    panel->ChartContainer()->show();
    panel->show();
    QVERIFY(panel->visibleFlag() && close->visibleFlag());
    QCOMPARE(close->y(), panel->y() - panel->ChartContainer()->y());
    QCOMPARE(close->x(), (480 - close->width()) / 2);
    panel->show();
    QVERIFY(!panel->visibleFlag() && !close->visibleFlag());

    // Dragged left it stops at its lowest x, dragged right at 3.
    panel->show();
    qreal lowest = panel->lowestX();
    QCOMPARE(lowest, 3 - (720 - 480) / 2.0 + 2);
    QPointF at(300, 200);
    fx->driver.touch(1, QStringLiteral("begin"), at);
    fx->driver.touch(1, QStringLiteral("move"), at - QPointF(280, 0));
    fx->driver.wait(700);
    QCOMPARE(panel->x(), lowest);
    fx->driver.touch(1, QStringLiteral("move"), at + QPointF(100, 0));
    fx->driver.wait(700);
    QCOMPARE(panel->x(), 3.0);
    fx->driver.touch(1, QStringLiteral("move"), at - QPointF(60, 0));
    fx->driver.wait(700);
    fx->driver.touch(1, QStringLiteral("end"), at - QPointF(60, 0));
    QCOMPARE(panel->x(), 3.0 - 60);
    // Only the part inside the mask is seen.
    QCOMPARE(panel->getBounds(chartRoot).right(), 483.0);
    fx->driver.tap(close->getBounds().center());
    QVERIFY(!panel->visibleFlag());
    QCOMPARE(panel->x(), 3.0);

    // While the written reports are shown, dragging does not move the panel.
    panel->hideAll();
    panel->WrittenContainer()->show();
    panel->show();
    QCOMPARE(close->y(), panel->y() + panel->WrittenContainer()->y());
    fx->driver.touch(1, QStringLiteral("begin"), {400, 150});
    fx->driver.touch(1, QStringLiteral("move"), {200, 150});
    fx->driver.wait(700);
    fx->driver.touch(1, QStringLiteral("end"), {200, 150});
    QCOMPARE(panel->x(), 3.0);
  }

  // A report entry opens its view; choosing one while the panel is open
  // closes the panel; the pop-ups are closed first.
  void reportEntries() {
    auto *panel = new WelCome;
    chartRoot->addChild(panel);
    auto *entries = new ReportPanel(*panel);
    chartRoot->addChild(entries);
    QCOMPARE(entries->pos(), QPointF(29, 332));
    entries->setPos(300, 250);
    QSignalSpy popups(entries, &ReportPanel::hideAllPopup);
    for (const char *hidden : {"mcRoutePlanningButton", "mcHelpButton", "mcAnimationtButton"})
      QVERIFY(!entries->button(QString::fromLatin1(hidden))->visibleFlag());
    auto tapEntry = [&](const char *name) {
      fx->driver.tap(entries->button(QString::fromLatin1(name))->getBounds().center());
    };
    tapEntry("mcTideDataButton");
    QVERIFY(panel->visibleFlag());
    QVERIFY(panel->ChartContainer()->visibleFlag());
    QVERIFY(!panel->WrittenContainer()->visibleFlag());
    QCOMPARE(entries->selectedEntry(), entries->button(QStringLiteral("mcTideDataButton")));
    tapEntry("mcWrittenButton");
    QVERIFY(!panel->visibleFlag());
    QVERIFY(panel->WrittenContainer()->visibleFlag());
    QVERIFY(!panel->ChartContainer()->visibleFlag());
    tapEntry("mcWrittenButton");
    QVERIFY(panel->visibleFlag());
    QCOMPARE(popups.size(), 3);
    entries->selectAnimationReportPanel();
    QCOMPARE(entries->button(QStringLiteral("mcAnimationtButton"))->currentFrame(), 3);
    entries->resetAll();
    QCOMPARE(entries->button(QStringLiteral("mcAnimationtButton"))->currentFrame(), 1);
    QVERIFY(!entries->selectedEntry());
  }
};

FISHCHART_TEST_MAIN(ReportsTest)
#include "tst_reports.moc"

// The hot-bite report on its own view: the table's rows and numbers under
// the day toggles and the category menu, the notes, scrolling and the print
// page, driven by real taps and presses on the virtual clock.

#include "TestSupport.h"

#include "layers/CateVO.h"
#include "layers/CategoryMenu.h"
#include "overlays/HotByteVO.h"
#include "reports/HoteByteReport.h"

#include "shell/Global.h"

#include "platform/Assets.h"
#include "platform/TextField.h"

#include <QDomDocument>

using platform::DisplayObject;
using platform::TextField;

namespace {
struct Bite {
  QString category, icon, note;
};

QString column(const DisplayObject *holder, const QString &name) {
  auto *f = qobject_cast<TextField *>(holder->findByName(name));
  return f ? f->text() : QStringLiteral("<missing>");
}
QStringList lines(const DisplayObject *holder, const QString &name) {
  QStringList l = column(holder, name).split(u'\n');
  if (!l.isEmpty() && l.last().isEmpty())
    l.removeLast();
  return l;
}
} // namespace

class HotBiteReportTest : public QObject {
  Q_OBJECT
  std::unique_ptr<testing::StageFixture> f;
  QPointer<HoteByteReport> report;
  QPointer<DisplayObject> view;
  QPointer<DisplayObject> area;

  // A hot-bite area with its background first, then one marker per bite.
  void load(const QList<Bite> &bites) {
    area = new DisplayObject(f->root());
    new DisplayObject(area);
    QDomDocument doc;
    for (int i = 0; i < bites.size(); ++i) {
      QDomElement e = doc.createElement(QStringLiteral("item"));
      e.setAttribute(QStringLiteral("label"), QStringLiteral("L%1").arg(i));
      e.setAttribute(QStringLiteral("species"), QStringLiteral("Species %1").arg(i + 1));
      e.setAttribute(QStringLiteral("category"), bites[i].category);
      e.setAttribute(QStringLiteral("icon"), bites[i].icon);
      e.setAttribute(QStringLiteral("date"), QStringLiteral("12/%1/2026").arg(i + 1));
      e.setAttribute(QStringLiteral("latitude"), QStringLiteral("33 %1.000 N").arg(i));
      e.setAttribute(QStringLiteral("longitude"), QStringLiteral("118 %1.000 W").arg(i));
      e.appendChild(doc.createTextNode(bites[i].note));
      new HotByteVO(e, area);
    }
    report->initReport(area);
  }
  QStringList numbers() const { return lines(view, QStringLiteral("txtNo")); }
  void tapName(const QString &name) { f->driver.tap(view->findByName(name)->getBounds().center()); }
  void tapCategory(const QString &label) {
    for (CateVO *row : report->categoryMenu()->rows())
      if (row->Label == label)
        f->driver.tap(row->getBounds().center());
  }

private slots:
  void init() {
    Global::setRunMode(Global::MOBILE_MODE);
    f = std::make_unique<testing::StageFixture>();
    report = new HoteByteReport;
    view = new DisplayObject(f->root());
    view->setPos(3, 40);
    platform::Assets::build(view, QStringLiteral("HotBiteReportBG"));
    report->init(view);
  }
  void cleanup() {
    delete report;
    f.reset();
    Global::setRunMode(Global::PC_MODE);
  }

  // Every record under "All", numbered as its marker; a category's records
  // 1..k, back to their chart numbers under "All"; the list closes on a choice.
  void categoryFilterRenumbers() {
    load({{"Tuna", "Day1", ""},
          {"Bass", "Day1", ""},
          {"Rock", "Day2", ""},
          {"Tuna", "Day3", ""},
          {"Bass", "Day45", ""},
          {"Rock", "Day1", ""},
          {"Tuna", "Day2", ""},
          {"Rock", "Day2", ""},
          {"Bass", "Day3", ""}});
    QCOMPARE(numbers(), QString("1 2 3 4 5 6 7 8 9").split(u' '));
    QStringList labels;
    for (int i = 1; i < area->numChildren(); ++i)
      labels << qobject_cast<HotByteVO *>(area->childAt(i))->label()->text();
    QCOMPARE(labels, numbers());
    QCOMPARE(report->CatArray, QStringList({"All", "Tuna", "Bass", "Rock"}));

    CategoryMenu *menu = report->categoryMenu();
    QVERIFY(!menu->listShown());
    tapName(QStringLiteral("mcMenu"));
    QVERIFY(menu->listShown());
    tapCategory(QStringLiteral("Bass"));
    QVERIFY(!menu->listShown());
    QCOMPARE(column(view, QStringLiteral("txtTitle")), QStringLiteral("Bass"));
    QCOMPARE(numbers(), QStringList({"1", "2", "3"}));
    QCOMPARE(lines(view, QStringLiteral("txtSpecies")), QStringList({"Species 2", "Species 5", "Species 9"}));
    tapName(QStringLiteral("mcMenu"));
    tapCategory(QStringLiteral("All"));
    QCOMPARE(numbers().size(), 9);
    QCOMPARE(numbers().at(4), QStringLiteral("5"));

    // The next region's markers rebuild the menu's rows, not add to them.
    tapName(QStringLiteral("mcMenu"));
    tapCategory(QStringLiteral("Rock"));
    delete area;
    load({{"Halibut", "Day1", ""}, {"Rock", "Day2", ""}});
    QCOMPARE(report->categoryMenu()->list()->numChildren(), 3);
    QCOMPARE(column(view, QStringLiteral("txtTitle")), QStringLiteral("All"));
    QCOMPARE(numbers(), QStringList({"1", "2"}));
    tapName(QStringLiteral("mcMenu"));
    QVERIFY(report->categoryMenu()->listShown());
    tapName(QStringLiteral("mcMenu"));
    QVERIFY(!report->categoryMenu()->listShown());
  }

  void dayToggles_data() {
    QTest::addColumn<QStringList>("taps");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("none") << QStringList() << QStringList({"1", "2", "3", "4", "5"});
    QTest::newRow("1 on") << QStringList({"mcHotBite1"}) << QStringList({"1"});
    QTest::newRow("2 on") << QStringList({"mcHotBite2"}) << QStringList({"2", "3", "4"});
    QTest::newRow("1 on, 2 on") << QStringList({"mcHotBite1", "mcHotBite2"}) << QStringList({"1", "2", "3", "4"});
    QTest::newRow("1 on, 2 on, 1 off") << QStringList({"mcHotBite1", "mcHotBite2", "mcHotBite1"})
                                       << QStringList({"2", "3", "4"});
    QTest::newRow("1 on, 1 off") << QStringList({"mcHotBite1", "mcHotBite1"}) << QStringList({"1", "2", "3", "4", "5"});
  }
  // Toggles filter by the marker's day icon; a category filter stays on.
  void dayToggles() {
    QFETCH(QStringList, taps);
    QFETCH(QStringList, shown);
    load({{"A", "Day1", ""}, {"A", "Day2", ""}, {"A", "Day3", ""}, {"A", "Day45", ""}, {"A", "Other", ""}});
    for (const QString &t : taps)
      tapName(t);
    QCOMPARE(numbers(), shown);
    QCOMPARE(view->findByName(QStringLiteral("mcHotBite1"))->currentFrame(), 1 + int(taps.count("mcHotBite1") % 2));
  }

  // A note is cut to 25 characters and blanks the position; no note shows it.
  void notesAndPositions() {
    const QString note40 = QStringLiteral("Birds working the ridge at dawn, 30 fath");
    QCOMPARE(note40.size(), 40);
    load({{"A", "Day1", note40}, {"A", "Day1", ""}});
    QCOMPARE(lines(view, QStringLiteral("txtNote")), QStringList({note40.left(25), ""}));
    QCOMPARE(lines(view, QStringLiteral("txtLatitude")), QStringList({"", "33 1.000 N"}));
    QCOMPARE(lines(view, QStringLiteral("txtLongitude")), QStringList({"", "118 1.000 W"}));
  }

  // The note column shows the note as its card does, as the reader sees it:
  // no markup, entities as their characters, one line a row; the cut at 25
  // characters never falls inside an entity or a character.
  void notesAsTheReaderSeesThem_data() {
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("position"); // the row shows its position instead
    const QString a24(24, u'a');
    QTest::newRow("markup") << "<b>Big</b> bluefin <i>at</i> the ridge, 30 fathoms"
                            << "Big bluefin at the ridge," << false;
    QTest::newRow("entities") << "Yellowtail &amp; bonito &lt;3 miles out"
                              << "Yellowtail & bonito <3 mi" << false;
    QTest::newRow("entity at the cut") << a24 + "&amp;&amp;" << a24 + "&" << false;
    QTest::newRow("a character beyond 16 bits at the cut")
        << a24 + QString::fromUtf8("\xF0\x9F\x90\x9F\xF0\x9F\x90\x9F") << a24 + QString::fromUtf8("\xF0\x9F\x90\x9F")
        << false;
    QTest::newRow("an accent stays with its letter")
        << a24 + QString::fromUtf8("e\xCC\x81 more") << a24 + QString::fromUtf8("e\xCC\x81") << false;
    QTest::newRow("breaks keep one line a row") << "Birds<br>working<p>the   ridge</p>"
                                                << "Birds working the ridge" << false;
    QTest::newRow("markup alone shows nothing") << "<b> </b><br>"
                                                << "" << true;
  }
  void notesAsTheReaderSeesThem() {
    QFETCH(QString, note);
    QFETCH(QString, shown);
    QFETCH(bool, position);
    load({{"A", "Day1", note}, {"A", "Day1", "plain"}});
    QCOMPARE(lines(view, QStringLiteral("txtNote")), QStringList({shown, "plain"}));
    QCOMPARE(lines(view, QStringLiteral("txtLatitude")), QStringList({position ? "33 0.000 N" : "", ""}));
  }

  // Held arrows step 20 per frame from 25 down to the end of the table and
  // back, stopping at release and at either end.
  void holdToScroll() {
    QList<Bite> bites(20, {"A", "Day1", ""});
    load(bites);
    DisplayObject *table = view->findByName(QStringLiteral("TextContainer"));
    QCOMPARE(table->y(), 25.0);
    const QPointF down = view->findByName(QStringLiteral("btnDownArrow1"))->getBounds().center();
    f->driver.touch(1, QStringLiteral("begin"), down);
    f->driver.wait(16 * 3);
    QCOMPARE(report->scrollOffset(), 25.0 - 3 * 20);
    f->driver.wait(16 * 100);
    const qreal end = report->scrollOffset();
    // Its last step stops where the table's bottom meets the mask's (22 +
    // 102), the table's height being its columns' (the number column's text
    // + 20), so the last row lies inside the mask.
    qreal height = 0;
    for (const DisplayObject *c : table->children())
      height = std::max(height, qobject_cast<const TextField *>(c)->fieldHeight());
    const qreal stop = 22 + 102 - height;
    QCOMPARE(end, stop);
    QVERIFY(end < -100);
    QCOMPARE(table->y(), end);
    bool found = false;
    f->driver.findNode(QStringLiteral("TextContainer/row20"), &found);
    QVERIFY(found);
    f->driver.touch(1, QStringLiteral("end"), down);
    const QPointF up = view->findByName(QStringLiteral("btnUpArrow1"))->getBounds().center();
    f->driver.touch(1, QStringLiteral("begin"), up);
    f->driver.wait(16);
    QCOMPARE(report->scrollOffset(), end + 20);
    f->driver.touch(1, QStringLiteral("end"), up);
    f->driver.wait(16 * 5);
    QCOMPARE(report->scrollOffset(), end + 20);
  }

  // A document with thousands of hot bites: the table shows the first
  // MAX_ROWS of them, every column a line a row, its height the number
  // column's + 20 as for a short table; filtering keeps the cap.
  void manyHotBitesShowTheFirstRows() {
    const int count = HoteByteReport::MAX_ROWS + 500;
    QList<Bite> bites(count, {"Tuna", "Day1", ""});
    for (int i = 0; i < count; i += 2)
      bites[i] = {"Bass", "Day2", QStringLiteral("note %1").arg(i + 1)};
    load(bites);
    QCOMPARE(report->rows().size(), count);
    QCOMPARE(report->shownRows().size(), HoteByteReport::MAX_ROWS);
    const QStringList shown = numbers();
    QCOMPARE(shown.size(), HoteByteReport::MAX_ROWS);
    QCOMPARE(shown.first(), QStringLiteral("1"));
    QCOMPARE(shown.last(), QString::number(HoteByteReport::MAX_ROWS));
    QCOMPARE(lines(view, QStringLiteral("txtNote")).at(2), QStringLiteral("note 3"));
    QCOMPARE(lines(view, QStringLiteral("txtLatitude")).at(1), QStringLiteral("33 1.000 N"));
    auto *numberColumn = qobject_cast<TextField *>(view->findByName(QStringLiteral("txtNo")));
    auto *dates = qobject_cast<TextField *>(view->findByName(QStringLiteral("txtDate")));
    QCOMPARE(dates->lineCount(), HoteByteReport::MAX_ROWS + 1);
    // The number column sizes to its text; the others get its height before
    // the last row + 20, which is within a line of its own.
    QVERIFY2(qAbs(dates->fieldHeight() - numberColumn->fieldHeight() - HoteByteReport::ROW_HEIGHT) < 20,
             qPrintable(QStringLiteral("%1 %2").arg(dates->fieldHeight()).arg(numberColumn->fieldHeight())));
    // A filtered category renumbers under the same cap.
    tapName(QStringLiteral("mcMenu"));
    tapCategory(QStringLiteral("Tuna"));
    QCOMPARE(numbers().size(), count / 2);
    QCOMPARE(numbers().last(), QString::number(count / 2));
  }

  // The dump shows the table a row at a time, each row's six cells being the
  // record of the marker with that number; only rows inside the table's
  // mask are nodes, and a row keeps its name while the table scrolls.
  void dumpShowsEachRowWithItsCells() {
    QList<Bite> bites(12, {"Tuna", "Day1", ""});
    bites[3].note = QStringLiteral("Birds working the ridge at dawn");
    bites[4].category = QStringLiteral("Bass");
    bites[9].category = QStringLiteral("Bass");
    load(bites);
    auto row = [&](int n, bool *found) {
      return f->driver.findNode(QStringLiteral("TextContainer/row%1").arg(n), found);
    };
    bool found = false;
    QList<int> onScreen;
    for (int n = 1; n <= bites.size(); ++n) {
      platform::DumpNode node = row(n, &found);
      if (!found)
        continue;
      onScreen << n;
      const auto *marker = qobject_cast<HotByteVO *>(area->childAt(n));
      QStringList cells;
      for (const platform::DumpNode &c : node.children())
        cells << c.text;
      QCOMPARE(node.className, QStringLiteral("ListRow"));
      QCOMPARE(cells, QStringList({marker->label()->text(), marker->Date, marker->Title, marker->Description.left(25),
                                   n == 4 ? QString() : marker->Latitude, n == 4 ? QString() : marker->Longitude}));
      QCOMPARE(node.text, cells.join(QStringLiteral(" | ")));
      const QRectF mask =
          view->findByName(QStringLiteral("TableClip"))
              ->mapRectToScene(view->findByName(QStringLiteral("TableClip"))->maskPath().boundingRect());
      QVERIFY(mask.intersects(node.bounds()));
    }
    // The first rows, up to the mask's bottom edge; the rest are not nodes.
    QVERIFY(onScreen.size() >= 6 && onScreen.size() < bites.size());
    QCOMPARE(onScreen.first(), 1);
    QCOMPARE(onScreen.last(), onScreen.size());
    QCOMPARE(row(3, &found).text, QStringLiteral("3 | 12/3/2026 | Species 3 |  | 33 2.000 N | 118 2.000 W"));

    // Scrolled to its end, the last record is on screen and the first is not.
    const QPointF down = view->findByName(QStringLiteral("btnDownArrow1"))->getBounds().center();
    f->driver.touch(1, QStringLiteral("begin"), down);
    f->driver.wait(16 * 20);
    f->driver.touch(1, QStringLiteral("end"), down);
    row(bites.size(), &found);
    QVERIFY(found);
    row(1, &found);
    QVERIFY(!found);

    // A category lists its records 1, 2 under their own row names.
    tapName(QStringLiteral("mcMenu"));
    tapCategory(QStringLiteral("Bass"));
    QCOMPARE(row(1, &found).text, QStringLiteral("1 | 12/5/2026 | Species 5 |  | 33 4.000 N | 118 4.000 W"));
    QCOMPARE(row(2, &found).text, QStringLiteral("2 | 12/10/2026 | Species 10 |  | 33 9.000 N | 118 9.000 W"));
    row(3, &found);
    QVERIFY(!found);
  }

  void printSets_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<QStringList>("set1");
    QTest::addColumn<QStringList>("set2");
    QTest::newRow("5") << 5 << QStringList({"1", "2", "3"}) << QStringList({"4", "5"});
    QTest::newRow("4") << 4 << QStringList({"1", "2"}) << QStringList({"3", "4"});
    QTest::newRow("1") << 1 << QStringList({"1"}) << QStringList();
  }
  // Every record, unfiltered, split over the two column sets of the page.
  void printSets() {
    QFETCH(int, records);
    QFETCH(QStringList, set1);
    QFETCH(QStringList, set2);
    load(QList<Bite>(records, {"A", "Day1", ""}));
    tapName(QStringLiteral("mcHotBite2"));
    QVERIFY(numbers().isEmpty());
    DisplayObject page;
    for (const char *name : {"txtNo", "txtDate", "txtSpecies", "txtNote", "txtLatitude", "txtLongitude"})
      for (const char *set : {"1", "2"}) {
        auto *field = new TextField(&page);
        field->setName(QString::fromLatin1(name) + QString::fromLatin1(set));
        field->setMultiline(true);
        field->setText(QStringLiteral("old"));
      }
    report->bindPrintReport(&page);
    QCOMPARE(lines(&page, QStringLiteral("txtNo1")), set1);
    QCOMPARE(lines(&page, QStringLiteral("txtNo2")), set2);
    QCOMPARE(lines(&page, QStringLiteral("txtLatitude1")).size(), set1.size());
    QCOMPARE(qobject_cast<TextField *>(page.findByName(QStringLiteral("txtSpecies1")))->autoSize(),
             TextField::FromCenter);
    QCOMPARE(qobject_cast<TextField *>(page.findByName(QStringLiteral("txtDate2")))->autoSize(), TextField::FromLeft);
  }
};

FISHCHART_TEST_MAIN(HotBiteReportTest)
#include "tst_hotbite_report.moc"

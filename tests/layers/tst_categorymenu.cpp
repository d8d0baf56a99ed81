// The category menu on the hot-bite report's layout: its rows and list
// background for a category list, the menu button's toggle and a choice
// closing the list, with real taps.

#include "TestSupport.h"

#include "layers/CateVO.h"
#include "layers/CategoryMenu.h"

#include "shell/Global.h"

#include "platform/Assets.h"
#include "platform/TextField.h"

#include <QSignalSpy>

using platform::DisplayObject;

class CategoryMenuTest : public QObject {
  Q_OBJECT
  std::unique_ptr<testing::StageFixture> f;
  QPointer<DisplayObject> view;

private slots:
  void init() {
    Global::setRunMode(Global::MOBILE_MODE);
    f = std::make_unique<testing::StageFixture>();
    view = new DisplayObject(f->root());
    view->setPos(3, 40);
    platform::Assets::build(view, QStringLiteral("HotBiteReportBG"));
  }
  void cleanup() {
    f.reset();
    Global::setRunMode(Global::PC_MODE);
  }

  void rows_data() {
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<qreal>("height");
    QTest::newRow("All Tuna Bass") << QStringList({"All", "Tuna", "Bass"}) << 64.0;
    QTest::newRow("All") << QStringList({"All"}) << 22.0;
    QTest::newRow("five") << QStringList({"All", "Tuna", "Bass", "Rock", "Halibut"}) << 106.0;
  }
  // One row per category, 21 apart from y 1, ids from 0; background 21n + 1.
  void rows() {
    QFETCH(QStringList, categories);
    QFETCH(qreal, height);
    CategoryMenu menu(view);
    menu.init(categories);
    QCOMPARE(menu.rows().size(), categories.size());
    for (int i = 0; i < categories.size(); ++i) {
      const CateVO *row = menu.rows().at(i);
      QCOMPARE(row->Label, categories.at(i));
      QCOMPARE(row->Id, QString::number(i));
      QCOMPARE(row->y(), 1.0 + 21 * i);
      QCOMPARE(row->dumpText(), categories.at(i));
    }
    QCOMPARE(menu.backgroundHeight(), height);
    QCOMPARE(menu.list()->contentBounds().height(), height + 1); // the outline's half-pixels
    // Built again, the rows are replaced, not added.
    menu.init(categories);
    QCOMPARE(menu.list()->numChildren(), categories.size());
  }

  // The button shows and hides the list; a chosen row becomes the title,
  // closes the list and is announced.
  void toggleAndChoose() {
    CategoryMenu menu(view);
    menu.init({"All", "Tuna", "Bass"});
    QSignalSpy chosen(&menu, &CategoryMenu::chosen);
    QVERIFY(!menu.listShown());
    const QPointF button = menu.menuButton()->getBounds().center();
    f->driver.tap(button);
    QVERIFY(menu.listShown());
    f->driver.tap(button);
    QVERIFY(!menu.listShown());
    QVERIFY(chosen.isEmpty());
    f->driver.tap(button);
    f->driver.tap(menu.rows().at(2)->getBounds().center());
    QVERIFY(!menu.listShown());
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("Bass"));
    auto *title = qobject_cast<platform::TextField *>(view->findByName(QStringLiteral("txtTitle")));
    QCOMPARE(title->text(), QStringLiteral("Bass"));
    // Rows of a hidden list take no taps.
    f->driver.tap(menu.rows().at(1)->getBounds().center());
    QCOMPARE(chosen.size(), 1);
  }

  // A second menu made on the same view (the report built again) finds the
  // list in the window the first put it in, opens it with a window for all
  // its rows, and takes their taps.
  void aSecondMenuOnTheSameView() {
    {
      CategoryMenu first(view);
      first.init({"All", "Tuna"});
      f->driver.tap(first.menuButton()->getBounds().center());
      QVERIFY(first.listShown());
    }
    CategoryMenu menu(view);
    menu.init({"All", "Tuna", "Bass"});
    QSignalSpy chosen(&menu, &CategoryMenu::chosen);
    QVERIFY(menu.list());
    f->driver.tap(menu.menuButton()->getBounds().center());
    QVERIFY(menu.listShown());
    f->driver.tap(menu.rows().at(2)->getBounds().center());
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("Bass"));
  }

  // With a mouse, the row under the pointer turns dark red with white text
  // and the list stays open; the highlight follows the pointer off the list.
  void rowUnderTheMouseIsHighlighted() {
    Global::setRunMode(Global::PC_MODE);
    CategoryMenu menu(view);
    menu.init({"All", "Tuna", "Bass"});
    f->driver.tap(menu.menuButton()->getBounds().center());
    QVERIFY(menu.listShown());
    auto look = [&](int i) {
      const CateVO *row = menu.rows().at(i);
      // Left of the label: only the row's background there.
      const quint32 fill = row->pixelAt(QPointF(CateVO::BACKGROUND_X + 1.5, CateVO::HEIGHT / 2));
      return qMakePair(fill, row->label()->defaultTextFormat().color);
    };
    const auto plain = qMakePair(quint32(0xFFFFFF), quint32(0x000000));
    const auto over = qMakePair(quint32(0xA80000), quint32(0xFFFFFF));
    QCOMPARE(look(1), plain);
    f->driver.mouse(QStringLiteral("move"), menu.rows().at(1)->getBounds().center());
    QCOMPARE(look(1), over);
    QCOMPARE(look(0), plain);
    f->driver.mouse(QStringLiteral("move"), menu.rows().at(2)->getBounds().center());
    QCOMPARE(look(1), plain);
    QCOMPARE(look(2), over);
    QVERIFY(menu.listShown());
    f->driver.mouse(QStringLiteral("move"), QPointF(5, 300));
    QCOMPARE(look(2), plain);
    QVERIFY(menu.listShown());
  }
};

FISHCHART_TEST_MAIN(CategoryMenuTest)
#include "tst_categorymenu.moc"

#include "TestSupport.h"

#include "app/ScenarioRunner.h"

#include "platform/TextField.h"

#include <QGraphicsProxyWidget>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>

using platform::DisplayObject;

class TestScenario : public QObject {
  Q_OBJECT
private slots:
  void commandsDriveTheScreen() {
    testing::StageFixture f;
    platform::setInputMode(platform::InputMode::Touch);
    auto *panel = new DisplayObject(f.root());
    panel->setName(QStringLiteral("Panel"));
    auto *button = new DisplayObject(panel);
    button->setName(QStringLiteral("btnOk"));
    button->setPos(100, 100);
    button->graphics().beginFill(0xFF0000);
    button->graphics().drawRect(0, 0, 40, 20);
    int taps = 0;
    QObject::connect(button, &DisplayObject::touchTap, button, [&] { ++taps; });
    auto *field = new platform::TextField(panel);
    field->setName(QStringLiteral("txtName"));
    field->setFieldSize(100, 20);
    field->setType(platform::TextField::Input);

    QTemporaryDir dir;
    ScenarioRunner runner(&f.stage);
    runner.setBaseDir(dir.path());
    QString error;
    QVERIFY2(runner.runLine(QStringLiteral("tapname Panel/btnOk"), &error), qPrintable(error));
    QVERIFY(runner.runLine(QStringLiteral("tap 120 110"), &error));
    QCOMPARE(taps, 2);
    QVERIFY(runner.runLine(QStringLiteral("type txtName Gulf stream"), &error));
    QCOMPARE(field->text(), QStringLiteral("Gulf stream"));
    QVERIFY(runner.runLine(QStringLiteral("expect Panel/btnOk x 100"), &error));
    QVERIFY(runner.runLine(QStringLiteral("expect txtName text Gulf stream"), &error));
    QVERIFY(!runner.runLine(QStringLiteral("expect Panel/btnOk x 101"), &error));
    QVERIFY(error.contains(QStringLiteral("expected 101")));
    QVERIFY(runner.runLine(QStringLiteral("expect Panel/btnOk x 99..101"), &error));
    QVERIFY(!runner.runLine(QStringLiteral("expect Panel/btnOk x 101..120"), &error));
    QVERIFY(runner.runLine(QStringLiteral("expect txtName text ~Gulf \\w+"), &error));
    QVERIFY(!runner.runLine(QStringLiteral("expect txtName text ~Gulf"), &error));
    QVERIFY(!runner.runLine(QStringLiteral("tapname Panel/nothing"), &error));
    QVERIFY(!runner.runLine(QStringLiteral("tap 1"), &error));
    QVERIFY(!runner.runLine(QStringLiteral("fly away"), &error));
    QVERIFY(runner.runLine(QStringLiteral("# a comment"), &error));

    QVERIFY(runner.runLine(QStringLiteral("dump tree.json"), &error));
    QFile dump(dir.filePath(QStringLiteral("tree.json")));
    QVERIFY(dump.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(dump.readAll()).object();
    QJsonObject jsonPanel = root[QStringLiteral("children")].toArray().at(0).toObject();
    QCOMPARE(jsonPanel[QStringLiteral("name")].toString(), QStringLiteral("Panel"));
    QJsonObject jsonButton = jsonPanel[QStringLiteral("children")].toArray().at(0).toObject();
    QCOMPARE(jsonButton[QStringLiteral("bounds")].toArray(), (QJsonArray{100, 100, 40, 20}));
    QCOMPARE(jsonButton[QStringLiteral("frame")], QJsonValue());
    QVERIFY(runner.runLine(QStringLiteral("shot screen.png 480 320"), &error));
    QImage shot(dir.filePath(QStringLiteral("screen.png")));
    QCOMPARE(shot.size(), QSize(480, 320));
    QCOMPARE(shot.pixelColor(110, 110), QColor(Qt::red));
  }

  // The visible rows of a list control in a proxy are nodes of the dump, a
  // tap by a row's text lands on that row, and a table's rows carry cells.
  void listRowsAreNodes() {
    testing::StageFixture f;
    platform::setInputMode(platform::InputMode::Mouse);
    auto *panel = new DisplayObject(f.root());
    panel->setName(QStringLiteral("Panel"));
    panel->setPos(10, 50);
    panel->setMaskRect(QRectF(0, 0, 200, 100)); // four rows and a bit
    auto *list = new QListWidget;
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (int i = 1; i <= 8; ++i) {
      auto *item = new QListWidgetItem(QStringLiteral("Bank number %1").arg(i));
      item->setSizeHint(QSize(200, 24));
      list->addItem(item);
    }
    auto *proxy = new QGraphicsProxyWidget(panel);
    proxy->setWidget(list);
    proxy->resize(200, 150);
    list->verticalScrollBar()->setValue(12); // row 1 half out of view at the top
    // Taps reach display objects, which ask the control for the row under them.
    QStringList tapped;
    QObject::connect(&f.stage, &platform::Stage::stageMouseUp, list, [&](const platform::PointerEvent &e) {
      QPoint inViewport = list->viewport()->mapFrom(list, proxy->mapFromScene(e.stagePos).toPoint());
      if (QListWidgetItem *item = list->itemAt(inViewport))
        tapped << item->text();
    });

    auto *tablePanel = new DisplayObject(f.root());
    tablePanel->setName(QStringLiteral("Table"));
    tablePanel->setPos(240, 50);
    auto *table = new QTableWidget(2, 2);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Tuna")));
    table->setItem(0, 1, new QTableWidgetItem(QStringLiteral("12")));
    table->setItem(1, 0, new QTableWidgetItem(QStringLiteral("Bass")));
    table->setItem(1, 1, new QTableWidgetItem(QStringLiteral("3")));
    auto *tableProxy = new QGraphicsProxyWidget(tablePanel);
    tableProxy->setWidget(table);
    tableProxy->resize(220, 100);

    QTemporaryDir dir;
    ScenarioRunner runner(&f.stage);
    runner.setBaseDir(dir.path());
    QString error;
    QVERIFY2(runner.runLine(QStringLiteral("dump tree.json"), &error), qPrintable(error));
    QFile dump(dir.filePath(QStringLiteral("tree.json")));
    QVERIFY(dump.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(dump.readAll()).object();
    QJsonArray rows = root[QStringLiteral("children")].toArray().at(0).toObject()[QStringLiteral("children")].toArray();
    QStringList texts;
    for (const QJsonValue &row : std::as_const(rows))
      texts << row[QStringLiteral("text")].toString();
    // Rows 1 to 5 meet the mask (row 1 by its lower half, row 5 by its upper 16 pixels); 6 to 8 are below it.
    QCOMPARE(texts, (QStringList{QStringLiteral("Bank number 1"), QStringLiteral("Bank number 2"),
                                 QStringLiteral("Bank number 3"), QStringLiteral("Bank number 4"),
                                 QStringLiteral("Bank number 5")}));
    QJsonObject first = rows.at(0).toObject();
    QCOMPARE(first[QStringLiteral("name")].toString(), QStringLiteral("row1"));
    QCOMPARE(first[QStringLiteral("class")].toString(), QStringLiteral("ListRow"));
    QCOMPARE(first[QStringLiteral("bounds")].toArray(), (QJsonArray{10, 50, 200, 12}));
    QCOMPARE(rows.at(4).toObject()[QStringLiteral("bounds")].toArray(), (QJsonArray{10, 134, 200, 16}));

    QVERIFY2(runner.runLine(QStringLiteral("expect Panel/row3 text Bank number 3"), &error), qPrintable(error));
    QVERIFY2(runner.runLine(QStringLiteral("expect \"Panel/~Bank number 2\" bounds [10,62,200,24]"), &error),
             qPrintable(error));
    QVERIFY(!runner.runLine(QStringLiteral("expect Panel/row7 text Bank number 7"), &error));
    QVERIFY2(runner.runLine(QStringLiteral("tapname Panel/~Bank number 4"), &error), qPrintable(error));
    QCOMPARE(tapped, QStringList{QStringLiteral("Bank number 4")});
    QVERIFY(!runner.runLine(QStringLiteral("tapname Panel/~Bank number 8"), &error));
    QVERIFY(error.contains(QStringLiteral("no node")));

    QVERIFY2(runner.runLine(QStringLiteral("expect Table/row2 text Bass | 3"), &error), qPrintable(error));
    QVERIFY2(runner.runLine(QStringLiteral("expect Table/row1/cell2 text 12"), &error), qPrintable(error));
    QVERIFY2(runner.runLine(QStringLiteral("expect Table/~Tuna class ListCell"), &error), qPrintable(error));
    proxy->hide();
    QVERIFY(!runner.runLine(QStringLiteral("tapname Panel/~Bank number 3"), &error));
    QVERIFY(error.contains(QStringLiteral("not visible")));
  }

  void aFailingLineGivesItsNumber() {
    testing::StageFixture f;
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("s.scn")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("# first\nwait 10\nexpect Nowhere x 0\n");
    file.close();
    ScenarioRunner runner(&f.stage);
    QCOMPARE(runner.run(file.fileName()), 1);
  }
};

FISHCHART_TEST_MAIN(TestScenario)
#include "tst_scenario.moc"

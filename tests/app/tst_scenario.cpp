#include "TestSupport.h"

#include "app/ScenarioRunner.h"

#include "platform/TextField.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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

#include "TestSupport.h"

#include "shell/DebugWindow.h"
#include "shell/DefaultFormat.h"
#include "shell/Events.h"
#include "shell/FlashVariable.h"
#include "shell/Global.h"
#include "shell/LayerLoading.h"
#include "shell/PreloaderLoading.h"

#include "platform/TextField.h"

#include <QDomDocument>
#include <QPlainTextEdit>

using platform::DisplayObject;

class TestShell : public QObject {
  Q_OBJECT
private slots:
  void eventTextForm_data() {
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QString>("text");
    QTest::newRow("true") << QVariant(true) << QStringLiteral("\n|EVENT| internetconnectionstatustrue");
    QTest::newRow("false") << QVariant(false) << QStringLiteral("\n|EVENT| internetconnectionstatusfalse");
    QTest::newRow("none") << QVariant() << QStringLiteral("\n|EVENT| internetconnectionstatusnull");
  }
  void eventTextForm() {
    QFETCH(QVariant, data);
    QFETCH(QString, text);
    QCOMPARE(UIEvent(UIEvent::INTRNET_CONNECTION_STATUS, nullptr, data).toString(), text);
  }

  void eventCopyKeepsAllFiveValues() {
    QObject sender;
    UIEvent e(UIEvent::XML_LOADED, &sender, QStringLiteral("doc"), true, true);
    UIEvent copy = e.clone();
    QCOMPARE(copy.type(), UIEvent::XML_LOADED);
    QCOMPARE(copy.by(), &sender);
    QCOMPARE(copy.data().toString(), QStringLiteral("doc"));
    QVERIFY(copy.bubbles() && copy.cancelable());
    UIEvent plain(UIEvent::IMAGE_LOADED);
    QVERIFY(!plain.by() && !plain.data().isValid() && !plain.bubbles() && !plain.cancelable());
  }

  void eventsReachOnlyListenersOnTheSender() {
    QObject a, b;
    auto receiver = std::make_unique<QObject>();
    QStringList heard;
    Events::listen(&a, UIEvent::XML_LOADED, receiver.get(), [&](const UIEvent &e) { heard << e.type(); });
    Events::dispatch(&b, UIEvent(UIEvent::XML_LOADED, &b));
    Events::dispatch(&a, UIEvent(UIEvent::IMAGE_LOADED, &a));
    QVERIFY(heard.isEmpty());
    Events::dispatch(&a, UIEvent(UIEvent::XML_LOADED, &a));
    QCOMPARE(heard.size(), 1);
    receiver.reset(); // a destroyed receiver hears nothing more
    Events::dispatch(&a, UIEvent(UIEvent::XML_LOADED, &a));
    QCOMPARE(heard.size(), 1);
  }

  void captureListenerHearsAnySender() {
    QObject root, card1, card2;
    int heard = 0;
    Events::listenAnywhere(UIEvent::BUOYS_SELECTION, &root, [&](const UIEvent &) { ++heard; });
    Events::dispatch(&card1, UIEvent(UIEvent::BUOYS_SELECTION));
    Events::dispatch(&card2, UIEvent(UIEvent::BUOYS_SELECTION));
    QCOMPARE(heard, 2);
  }

  void layerLoadingBarFill() {
    testing::StageFixture f;
    auto *bar = new common::Loading;
    f.root()->addChild(bar);
    QVERIFY(!bar->visibleFlag());
    qreal width = bar->width();
    QCOMPARE(bar->y(), 320 - bar->height() - 41);
    bar->setLabel(QStringLiteral("Loading SST"));
    auto *txt = bar->child<platform::TextField>(QStringLiteral("txt"));
    QCOMPARE(txt->text(), QStringLiteral("Loading SST"));
    bar->updateProgress(0);
    QCOMPARE(bar->fillWidth(), 0.0);
    QCOMPARE(txt->text(), QStringLiteral("Loading SST 0%"));
    bar->updateProgress(50);
    QCOMPARE(bar->fillWidth(), width / 2);
    QCOMPARE(txt->text(), QStringLiteral("Loading SST 50%"));
    QCOMPARE(bar->pixelAt(QPointF(width / 4, 1)), quint32(0x7F0000));
    bar->hide();
    bar->show();
    QCOMPARE(bar->fillWidth(), 0.0);
    QCOMPARE(f.root()->childAt(f.root()->numChildren() - 1), bar);
  }

  void loadingOverlayMessagesAndSpinner() {
    testing::StageFixture f;
    preloader::Loading::message(QStringLiteral("nobody hears this")); // no overlay: nothing happens
    auto *loading = new preloader::Loading;
    preloader::Loading::inst = loading;
    f.root()->addChild(loading);
    QCOMPARE(loading->pos(), QPointF(240, 160));
    loading->setLoadingText(QStringLiteral("Detecting the internet connection.."));
    QCOMPARE(loading->LoadingText(), QStringLiteral("Detecting the internet connection.."));
    preloader::Loading::message(QStringLiteral("Internet connection is avaialble"));
    QCOMPARE(loading->Message(), QStringLiteral("Internet connection is avaialble"));
    DisplayObject *spinner = loading->childByName(QStringLiteral("RoundMC"));
    loading->show();
    QCOMPARE(spinner->currentFrame(), 1);
    QVERIFY(spinner->isPlaying());
    loading->hide();
    QCOMPARE(spinner->currentFrame(), 25);
    QVERIFY(!loading->visibleFlag());
    delete loading;
    preloader::Loading::message(QStringLiteral("after removal")); // the shared reference is gone
    QVERIFY(!preloader::Loading::inst);
  }

  void debugConsoleCollectsAndCloses() {
    testing::StageFixture f;
    Global::setRunMode(Global::MOBILE_MODE);
    auto *console = new DebugWindow;
    DebugWindow::inst = console;
    f.root()->addChild(console);
    QVERIFY(!console->visibleFlag());
    DebugWindow::write(QStringLiteral("\nConfig XML Loading ..."));
    DebugWindow::write(QStringLiteral("MF::readFile::x"));
    QCOMPARE(console->text(), QStringLiteral(" \nConfig XML Loading ...MF::readFile::x"));
    auto *other = new DisplayObject(f.root());
    Q_UNUSED(other);
    console->show();
    QCOMPARE(f.root()->childAt(f.root()->numChildren() - 1), console);
    QVERIFY(f.driver.tapName(QStringLiteral("DebugWindow/btnClose")));
    QVERIFY(!console->visibleFlag());
  }

  // Every fix writes a line: the console keeps the newest few thousand,
  // each of bounded length, and only its shown editor holds them as text.
  void debugConsoleKeepsABoundedRingOfLines() {
    testing::StageFixture f;
    auto *console = new DebugWindow;
    DebugWindow::inst = console;
    f.root()->addChild(console);
    constexpr int WRITES = 12000;
    for (int i = 0; i < WRITES; ++i)
      DebugWindow::write(QStringLiteral("\nline %1").arg(i));
    QStringList lines = console->text().split(u'\n');
    QVERIFY2(lines.size() >= 1000 && lines.size() <= 5000, qPrintable(QString::number(lines.size())));
    // The newest ones, in order.
    for (int k = 0; k < lines.size(); ++k)
      QCOMPARE(lines[k], QStringLiteral("line %1").arg(WRITES - lines.size() + k));

    // Writers that put no line break in: the console still breaks the line.
    const QString piece = QStringLiteral("botlocation::x::  1.5::2.5");
    for (int i = 0; i < 2000; ++i)
      DebugWindow::write(piece);
    lines = console->text().split(u'\n');
    QVERIFY(lines.size() <= 5000);
    for (const QString &line : lines)
      QVERIFY2(line.size() <= 2000, qPrintable(QString::number(line.size())));
    QVERIFY(console->text().remove(u'\n').endsWith(piece.repeated(100)));

    // Shown, the editor holds what the console keeps and goes on with it.
    console->show();
    auto *editor =
        qobject_cast<QPlainTextEdit *>(console->child<platform::TextField>(QStringLiteral("txtDebug"))->inputWidget());
    QVERIFY(editor);
    QCOMPARE(editor->toPlainText(), console->text());
    for (int i = 0; i < WRITES; ++i)
      DebugWindow::write(QStringLiteral("\nshown %1").arg(i));
    QVERIFY2(editor->document()->blockCount() <= 5000, qPrintable(QString::number(editor->document()->blockCount())));
    QCOMPARE(editor->toPlainText(), console->text());
    QVERIFY(console->text().endsWith(QStringLiteral("\nshown %1").arg(WRITES - 1)));
  }

  void textFormatsAreIndependentRecords() {
    platform::TextFormat header = DefaultFormat::getHeaderTextFormat();
    QCOMPARE(header.font, QStringLiteral("Verdana"));
    QCOMPARE(header.size, 14.0);
    header.color = 0xFF0000;
    header.size = 30;
    header.bold = true;
    platform::TextFormat next = DefaultFormat::getHeaderTextFormat();
    QCOMPARE(next.color, quint32(0x000000));
    QCOMPARE(next.size, 14.0);
    QVERIFY(!next.bold);
    QCOMPARE(DefaultFormat::getSmallTextFormat().align, platform::TextFormat::Center);
  }

  void regionIdFromTheLaunchParameter() {
    FlashVariable::setLaunchParameters({});
    QCOMPARE(FlashVariable().regionId, QStringLiteral("00000"));
    FlashVariable::setLaunchParameters({{QStringLiteral("regionid"), QStringLiteral("00012")}});
    QCOMPARE(FlashVariable().regionId, QStringLiteral("00012"));
    FlashVariable::setLaunchParameters({});
  }
};

FISHCHART_TEST_MAIN(TestShell)
#include "tst_shell.moc"

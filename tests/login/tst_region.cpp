#include "LoginTestSupport.h"

#include "login/DeviceServices.h"
#include "login/Region.h"
#include "login/ScrollingList.h"
#include "services/Paths.h"
#include "widgets/AlertBox.h"

#include "platform/Stage.h"

#include <QListWidget>
#include <QScrollBar>

using testhttp::Mode;
using testhttp::Route;

namespace {
const QString LIST_PATH = QStringLiteral("/chart/service/region_service.php");

QByteArray regions(int count) {
  QByteArray doc = "<regions>";
  for (int i = 1; i <= count; ++i)
    doc += "<region><id>" + QByteArray::number(i) + "</id><name>Region " + QByteArray::number(i) + "</name></region>";
  return doc + "</regions>";
}

const QByteArray THREE = "<regions><region><id>007</id><name>Seven Banks</name></region>"
                         "<region><id>12</id><name>Catalina</name></region>"
                         "<region><id>3</id><name>Point Loma</name></region></regions>";
} // namespace

class TestRegion : public QObject {
  Q_OBJECT

  std::unique_ptr<logintest::Fixture> fx;
  QPointer<Region> region;

  Region *open(bool expectList = true) {
    region = new Region;
    // As the app's composition connects the chooser to the start-up chain.
    connect(region, &Region::listShown, region, [this] { fx->main.removeLoading(); });
    connect(region, &Region::regionChosen, region, [this] { fx->main.loadUI(); });
    connect(region, &Region::closedAfterChoice, region, [this] { fx->main.readRegionXML(); });
    fx->app->addChild(region);
    if (expectList && !fx->waitUntil([&] { return region->list() != nullptr; }))
      qWarning("no list drawn");
    return region;
  }

  ScrollingList *list() const { return region->list(); }

  // The centre of a row on the screen, as it is scrolled now.
  QPointF rowCentre(int row) const {
    return QPointF(240, ScrollingList::HEADER_HEIGHT + row * ScrollingList::ROW_HEIGHT +
                            ScrollingList::ROW_HEIGHT / 2.0 - list()->scrollPosition());
  }

  AlertBox *box() const { return region->confirmationBox(); }

  // A finger moving from y0 to y1 in steps, one frame apart.
  void drag(qreal y0, qreal y1, int steps, bool lift = true) {
    fx->driver.touch(1, QStringLiteral("begin"), QPointF(240, y0));
    for (int i = 1; i <= steps; ++i) {
      fx->driver.wait(16);
      fx->driver.touch(1, QStringLiteral("move"), QPointF(240, y0 + (y1 - y0) * i / steps));
    }
    if (lift)
      fx->driver.touch(1, QStringLiteral("end"), QPointF(240, y1));
  }

private slots:
  void init() {
    Global::setRunMode(Global::MOBILE_MODE);
    FlashVariable::setLaunchParameters({});
    fx = std::make_unique<logintest::Fixture>();
    fx->addLoadingOverlay();
    fx->server.route(LIST_PATH, Route(THREE));
  }
  void cleanup() {
    if (region)
      region->removeFromParentAndDelete();
    fx.reset();
    Global::setRunMode(Global::MOBILE_MODE);
    FlashVariable::setLaunchParameters({});
    DeviceServices::setCloseHandler({});
  }

  void listFollowsTheDocument() {
    open();
    QCOMPARE(list()->rowCount(), 3);
    QCOMPARE(list()->rowText(0), QStringLiteral("Seven Banks"));
    QCOMPARE(list()->rowIndex(0), 7);
    QCOMPARE(list()->rowIndex(1), 12);
    QCOMPARE(list()->y(), 45.0);
    QCOMPARE(list()->listControl()->visualItemRect(list()->listControl()->item(2)).height(), 45);
    QVERIFY(fx->main.calls.contains(u"removeLoading"));
    // Online, the list is kept for offline use.
    QVERIFY(fx->storeFile(Paths::OFFLINE_REGION_REQUEST_FILENAME).contains("Catalina"));
  }

  void emptyList() {
    fx->server.route(LIST_PATH, Route("<regions/>"));
    open();
    QCOMPARE(list()->rowCount(), 0);
    QVERIFY(fx->main.calls.contains(u"removeLoading"));
  }

  void confirmationText_data() {
    QTest::addColumn<QString>("launch");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::newRow("first choice") << QString() << QString() << 1 << Region::FIRST_REGION_TEXT;
    QTest::newRow("launch 00012, id 12") << QStringLiteral("00012") << QString() << 1 << Region::CHANGE_REGION_TEXT;
    QTest::newRow("same region") << QString() << QStringLiteral("12") << 1 << Region::SAME_REGION_TEXT;
    QTest::newRow("other region") << QString() << QStringLiteral("3") << 1 << Region::CHANGE_REGION_TEXT;
    QTest::newRow("id 007 is region 7") << QString() << QStringLiteral("7") << 0 << Region::SAME_REGION_TEXT;
  }
  void confirmationText() {
    QFETCH(QString, launch);
    QFETCH(QString, current);
    QFETCH(int, row);
    QFETCH(QString, text);
    if (!launch.isEmpty())
      FlashVariable::setLaunchParameters({{QStringLiteral("regionid"), launch}});
    FlashVariable::inst = new FlashVariable(&fx->session);
    if (!current.isEmpty())
      FlashVariable::inst->regionId = current;
    open();
    fx->driver.tap(rowCentre(row));
    QVERIFY(box());
    QCOMPARE(box()->message(), text);
    QCOMPARE(box()->parentObject(), fx->root());
    QCOMPARE(box()->pos(), QPointF(240, 160));
    QVERIFY(box()->btnYes()->isVisible() && box()->btnNo()->isVisible());
    QVERIFY(!box()->btnOk()->isVisible());
  }

  void yesConfirms() {
    open();
    fx->main.calls.clear();
    fx->driver.tap(rowCentre(1));
    fx->tap(box()->btnYes());
    QVERIFY(!box());
    QCOMPARE(FlashVariable::inst->regionId, QStringLiteral("12"));
    QCOMPARE(region->SelectedRegion, QStringLiteral("Catalina"));
    // The overlay slides in while the chooser slides out.
    QCOMPARE(fx->main.calls, QStringList{QStringLiteral("loadUI")});
    fx->driver.wait(250);
    QVERIFY(region->x() < 0 && region->x() > -480);
    fx->driver.wait(260);
    QCOMPARE(region->x(), -480.0);
    QVERIFY(!region->visibleFlag());
    QCOMPARE(fx->main.calls, (QStringList{QStringLiteral("loadUI"), QStringLiteral("readRegionXML")}));
  }

  void noChangesNothing() {
    open();
    fx->main.calls.clear();
    fx->driver.tap(rowCentre(2));
    fx->tap(box()->btnNo());
    QVERIFY(!box());
    fx->driver.wait(600);
    QCOMPARE(FlashVariable::inst->regionId, QStringLiteral("00000"));
    QCOMPARE(region->SelectedRegion, QString());
    QVERIFY(fx->main.calls.isEmpty());
    QVERIFY(region->isVisible());
    QCOMPARE(region->x(), 0.0);
  }

  void logoutButton_data() {
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("label");
    QTest::newRow("online") << false << QStringLiteral("Logout");
    QTest::newRow("offline") << true << QStringLiteral("Login");
  }
  void logoutButton() {
    QFETCH(bool, offline);
    QFETCH(QString, label);
    Global::OfflineMode = offline;
    open();
    auto *logout = region->findByName(QStringLiteral("LogoutButton"));
    QCOMPARE(logintest::field(logout, QStringLiteral("txt"))->text(), label);
    QVERIFY(!region->findByName(QStringLiteral("BackButton"))->visibleFlag());
    logintest::EventLog out;
    out.watch(region, UIEvent::LOGOUT_FROM_REGION);
    fx->tap(logout);
    QCOMPARE(out.count(), 1);
  }

  void offlineReadsTheStoredList() {
    Global::OfflineMode = true;
    fx->putStoreFile(Paths::OFFLINE_REGION_REQUEST_FILENAME, THREE);
    fx->server.route(LIST_PATH, Route(regions(5)));
    open();
    QCOMPARE(list()->rowCount(), 3);
    QCOMPARE(fx->server.requests(LIST_PATH).size(), 0);
  }

  void offlineWithoutStoredListFetches() {
    Global::OfflineMode = true;
    open();
    QCOMPARE(list()->rowCount(), 3);
    QCOMPARE(fx->server.requests(LIST_PATH).size(), 1);
    // What was read offline is not written back.
    QVERIFY(fx->storeFile(Paths::OFFLINE_REGION_REQUEST_FILENAME).isEmpty());
  }

  void retryAfterFailedList() {
    fx->server.route(LIST_PATH, Route(Mode::ServerError, "oops"));
    preloader::Loading *loading = preloader::Loading::inst;
    open(false);
    QVERIFY(fx->waitUntil([&] { return loading->retryOffered(); }));
    QVERIFY(loading->Message().startsWith(u"ReadXml::Input_EH::"));
    QVERIFY(!list());
    fx->server.route(LIST_PATH, Route(THREE));
    fx->tap(loading->findByName(QStringLiteral("btnRetry")));
    QVERIFY(fx->waitUntil([&] { return list() != nullptr; }));
    QCOMPARE(list()->rowCount(), 3);
    QCOMPARE(fx->server.requests(LIST_PATH).size(), 2);
  }

  void slidesBackIn_data() {
    QTest::addColumn<bool>("withBackButton");
    QTest::newRow("show") << true;
    QTest::newRow("showRegionAgain") << false;
  }
  void slidesBackIn() {
    QFETCH(bool, withBackButton);
    open();
    fx->driver.tap(rowCentre(0));
    fx->tap(box()->btnYes());
    fx->driver.wait(600);
    auto *cover = new platform::DisplayObject(fx->app);
    cover->setName(QStringLiteral("ChartScreen"));
    withBackButton ? region->show() : region->showRegionAgain();
    QCOMPARE(region->x(), -480.0);
    QVERIFY(region->visibleFlag());
    QCOMPARE(fx->app->childIndex(region), fx->app->numChildren() - 1);
    fx->driver.wait(510);
    QCOMPARE(region->x(), 0.0);
    auto *back = region->findByName(QStringLiteral("BackButton"));
    QCOMPARE(back->visibleFlag(), withBackButton);
    if (!withBackButton)
      return;
    fx->main.calls.clear();
    fx->tap(back);
    fx->driver.wait(510);
    QVERIFY(!region->visibleFlag());
    QVERIFY(fx->main.calls.isEmpty());
  }

  void flickKeepsMovingThenStops() {
    fx->server.route(LIST_PATH, Route(regions(40)));
    open();
    QCOMPARE(list()->maxScrollPosition(), 40 * 45.0 - 275);
    drag(300, 150, 5);
    qreal released = list()->scrollPosition();
    QVERIFY2(released > 100, qPrintable(QString::number(released)));
    QVERIFY(list()->isMoving());
    fx->driver.wait(200);
    qreal coasting = list()->scrollPosition();
    QVERIFY(coasting > released + 50);
    fx->driver.wait(4000);
    QVERIFY(!list()->isMoving());
    qreal rest = list()->scrollPosition();
    QVERIFY(rest > coasting && rest <= list()->maxScrollPosition());
    fx->driver.wait(500);
    QCOMPARE(list()->scrollPosition(), rest);
    QCOMPARE(list()->listControl()->verticalScrollBar()->value(), qRound(rest));
  }

  void pressStopsAFlingWithoutChoosing() {
    fx->server.route(LIST_PATH, Route(regions(40)));
    open();
    logintest::EventLog chosen;
    chosen.watch(list(), UIEvent::REGION_SELECTED);
    drag(300, 150, 5);
    fx->driver.wait(50);
    QVERIFY(list()->isMoving());
    fx->driver.tap(QPointF(240, 200));
    qreal stopped = list()->scrollPosition();
    QVERIFY(!list()->isMoving());
    fx->driver.wait(300);
    QCOMPARE(list()->scrollPosition(), stopped);
    QCOMPARE(chosen.count(), 0);
    QVERIFY(!box());
    // At rest, a tap chooses the row under the finger.
    fx->driver.tap(QPointF(240, 200));
    QCOMPARE(chosen.count(), 1);
    int row = int((200 - 45 + stopped) / 45);
    QCOMPARE(chosen.events.first().data().toMap().value(QStringLiteral("id")).toLongLong(), row + 1);
  }

  void edgeSpringsBack() {
    fx->server.route(LIST_PATH, Route(regions(40)));
    open();
    drag(100, 220, 6, false);
    QVERIFY2(list()->scrollPosition() < -30, qPrintable(QString::number(list()->scrollPosition())));
    fx->driver.touch(1, QStringLiteral("end"), QPointF(240, 220));
    fx->driver.wait(1000);
    QCOMPARE(list()->scrollPosition(), 0.0);
    QVERIFY(!list()->isMoving());
  }

  void restingFingerLeavesNoMomentum() {
    fx->server.route(LIST_PATH, Route(regions(40)));
    open();
    drag(300, 200, 5, false);
    fx->driver.wait(200);
    fx->driver.touch(1, QStringLiteral("end"), QPointF(240, 200));
    qreal at = list()->scrollPosition();
    QCOMPARE(at, 100.0);
    fx->driver.wait(500);
    QCOMPARE(list()->scrollPosition(), at);
  }

  void mouseModeScrollsAndChooses() {
    Global::setRunMode(Global::PC_MODE);
    fx->server.route(LIST_PATH, Route(regions(40)));
    open();
    fx->driver.mouse(QStringLiteral("down"), QPointF(240, 300));
    for (int y = 280; y >= 200; y -= 20) {
      fx->driver.wait(16);
      fx->driver.mouse(QStringLiteral("move"), QPointF(240, y));
    }
    fx->driver.mouse(QStringLiteral("up"), QPointF(240, 200));
    fx->driver.wait(3000);
    QVERIFY(list()->scrollPosition() > 100);
    QVERIFY(!box());
    int row = int(list()->scrollPosition() / ScrollingList::ROW_HEIGHT) + 2;
    fx->driver.tap(rowCentre(row));
    QVERIFY(box());
    QCOMPARE(box()->message(), Region::FIRST_REGION_TEXT);
    fx->tap(box()->btnYes());
    QCOMPARE(FlashVariable::inst->regionId, QString::number(row + 1));
  }

  void backClosesSearchIsSwallowed() {
    int closed = 0;
    DeviceServices::setCloseHandler([&] { ++closed; });
    open();
    bool searchCancelled = false;
    QObject probe;
    connect(&fx->stage, &platform::Stage::searchKey, &probe, [&](bool *cancel) { searchCancelled = *cancel; });
    fx->driver.key(Qt::Key_Search);
    QVERIFY(searchCancelled);
    QCOMPARE(closed, 0);
    fx->driver.key(Qt::Key_Back);
    QCOMPARE(closed, 1);
    // The registration outlives the list.
    region->removeFromParentAndDelete();
    fx->driver.key(Qt::Key_Back);
    QCOMPARE(closed, 2);
  }
};

FISHCHART_TEST_MAIN(TestRegion)
#include "tst_region.moc"

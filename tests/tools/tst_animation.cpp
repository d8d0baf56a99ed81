#include "ChartFixture.h"

#include "services/AnimationDataRequest.h"
#include "tools/AnimationPlayer.h"
#include "tools/AnimationView.h"
#include "tools/ToolsMenu.h"

#include "shell/Global.h"

#include "platform/AppSettings.h"
#include "platform/TextField.h"

using namespace charttest;
using testhttp::Route;

namespace {
const QString ANIMATION_PATH = QStringLiteral("/chart/service/animationdata_service.php");

struct AnimationFixture : ChartFixture {
  platform::DisplayObject *holder;
  AnimationPlayer *player;
  QList<platform::Bitmap *> frames;

  // stamps: the attributes of each frame's layer element, where given.
  explicit AnimationFixture(int frameCount, QSize frameSize = QSize(32, 16), const QStringList &stamps = {}) {
    platform::AppSettings::setSiteUrl(server.urlText(QStringLiteral("/chart/")));
    server.route(QStringLiteral("/chart/"), Route("<html/>").type("text/html"));
    QString own = serve(QStringLiteral("/own.png"), png(64, 32, Qt::blue));
    configure(QStringLiteral(
                  "<layer id=\"3\" name=\"sstlayer\" title=\"SST\" active=\"true\" radiobutton=\"true\" type=\"radio\" "
                  "selected=\"true\">%1</layer>"
                  "<layer id=\"4\" name=\"chllayer\" title=\"CHL\" radiobutton=\"true\" type=\"radio\">%1</layer>")
                  .arg(own));
    QString layers;
    for (int i = 0; i < frameCount; ++i)
      layers += u"<layer" + stamps.value(i) + u'>' +
                serve(QStringLiteral("/f%1.png").arg(i),
                      png(frameSize.width(), frameSize.height(), QColor(i * 60 % 256, 0, 0))) +
                u"</layer>";
    server.route(ANIMATION_PATH, Route(("<r><status>true</status><layers>" + layers + "</layers></r>").toUtf8()));
    holder = new platform::DisplayObject(root());
    player = new AnimationPlayer(*map(), *chart.session.common, *chart.session.animationData, holder, &session);
  }
  ~AnimationFixture() { delete player; }

  bool loadDone() {
    for (int i = 0; i < 300 && (player->loading() || player->frameCount() == 0); ++i)
      driver.wait(16);
    return !player->loading() && player->frameCount() > 0;
  }
  // The frame picture that is visible in the animated layer, or -1.
  int visibleFrame(const AnimationPlayer *p = nullptr) const {
    if (!p)
      p = player;
    int visible = 0;
    for (platform::DisplayObject *c : p->animatedLayer()->children())
      if (c->visibleFlag())
        ++visible;
    return visible == 1 ? p->shownFrame() : -1;
  }

  // Opens the panel through the tools menu, as a user does.
  AnimationPlayer *openPanel() {
    if (!driver.tapName(QStringLiteral("ToolsMenu/btnTools")) ||
        !driver.tapName(QStringLiteral("ToolsMenu/btnAnimation")))
      return nullptr;
    return chart.animation->player();
  }
  platform::DisplayObject *barPart(const char *bar, const char *part) const {
    return chart.animation->childByName(QString::fromLatin1(bar))->childByName(QString::fromLatin1(part));
  }
  QString panelText(const char *name) const {
    // The loading texts sit in the loading panel.
    const QString n = QString::fromLatin1(name);
    auto *t = chart.animation->child<platform::TextField>(n);
    if (platform::DisplayObject *loading = chart.animation->childByName(QStringLiteral("mcLoading")); !t && loading)
      t = loading->child<platform::TextField>(n);
    return t ? t->text() : QStringLiteral("(missing)");
  }
  // A finger or the mouse pressed at from, moved by dx (a little off the
  // line, as a hand does) and lifted; hold leaves it down.
  void drag(bool touch, const QPointF &from, qreal dx, bool hold = false) {
    const QPointF mid = from + QPointF(dx / 2, 3), to = from + QPointF(dx, 5);
    if (touch) {
      driver.touch(1, QStringLiteral("begin"), from);
      driver.touch(1, QStringLiteral("move"), mid);
      driver.touch(1, QStringLiteral("move"), to);
      if (!hold)
        driver.touch(1, QStringLiteral("end"), to);
    } else {
      driver.mouse(QStringLiteral("down"), from);
      driver.mouse(QStringLiteral("move"), mid);
      driver.mouse(QStringLiteral("move"), to);
      if (!hold)
        driver.mouse(QStringLiteral("up"), to);
    }
    driver.settle();
  }
  void lift(bool touch, const QPointF &at) {
    if (touch)
      driver.touch(1, QStringLiteral("end"), at);
    else
      driver.mouse(QStringLiteral("up"), at);
    driver.settle();
  }
  bool panelShows(const char *name) const {
    platform::DisplayObject *o = chart.animation->childByName(QString::fromLatin1(name));
    return o && o->isVisible();
  }
};

bool loadDone(AnimationFixture &f, AnimationPlayer *p) {
  for (int i = 0; i < 300 && (p->loading() || p->frameCount() == 0); ++i)
    f.driver.wait(16);
  return !p->loading() && p->frameCount() > 0;
}
} // namespace

class AnimationTest : public QObject {
  Q_OBJECT
private slots:
  void fourFramesCountAndLoop();
  void daysAreSentForTheActiveLayer();
  void speedAtTheKnobEnds_data();
  void speedAtTheKnobEnds();
  void changingSpeedPauses();
  void noRadioLayerAsksNothing();
  void failedFrameCountsAndIsSkipped();
  void cleanup() { Global::setRunMode(Global::PC_MODE); }
  void panelFromTheToolsMenu();
  void speedKnobDragged_data();
  void speedKnobDragged();
  void positionKnobMovesOnlyTheBar_data();
  void positionKnobMovesOnlyTheBar();
  void stepButtonShowsTheNextFrame();
  void framesAreDecodedAtTheLayersSize();
  void framesAreCappedAndBudgeted();
  void frameDateWhilePlayingAndStepped();
};

void AnimationTest::fourFramesCountAndLoop() {
  AnimationFixture f(4);
  QStringList percents;
  QObject::connect(f.player, &AnimationPlayer::changed, f.player, [&] {
    if (percents.isEmpty() || percents.last() != f.player->percentText())
      percents << f.player->percentText();
  });
  const qsizetype ownChildren = f.map()->getSelectedMapArea()->children().size();
  f.player->startAnimation();
  QVERIFY(f.loadDone());
  QVERIFY(percents.contains(QStringLiteral("1 of 4")));
  const QStringList tail = percents.mid(percents.indexOf(QStringLiteral("1 of 4")));
  QCOMPARE(tail, (QStringList{"1 of 4", "2 of 4", "3 of 4", "4 of 4"}));
  // Fetched once each.
  for (int i = 0; i < 4; ++i)
    QCOMPARE(f.server.requests(QStringLiteral("/f%1.png").arg(i)).size(), 1);
  MapAreaVO *layer = f.player->animatedLayer();
  QCOMPARE(layer->Name, QStringLiteral("sstlayer"));
  platform::Bitmap *own = imageOf(layer);
  QVERIFY(own && own->visibleFlag());

  // Ready in pause: ticks show nothing.
  f.driver.wait(600);
  QCOMPARE(f.player->shownFrame(), -1);
  f.player->play();
  const QList<double> bars{0.25, 0.5, 0.75, 1.0, 0.25, 0.5};
  for (int i = 0; i < bars.size(); ++i) {
    f.driver.wait(250);
    QCOMPARE(f.visibleFrame(), i % 4);
    QCOMPARE(f.player->barFraction(), bars[i]);
  }
  QVERIFY(!own->visibleFlag());
  f.player->exit();
  QVERIFY(own->visibleFlag());
  QCOMPARE(imageOf(layer), own);
  QCOMPARE(layer->children().size(), ownChildren);
}

void AnimationTest::daysAreSentForTheActiveLayer() {
  AnimationFixture f(2);
  f.player->setDays(5);
  QVERIFY(f.loadDone());
  const auto posts = f.server.requests(ANIMATION_PATH);
  QCOMPARE(posts.size(), 1);
  QCOMPARE(posts[0].params.value("noofdays"), u"5");
  QCOMPARE(posts[0].params.value("type"), u"sstlayer");
  QCOMPARE(posts[0].params.value("regionlayerid"), u"3");
}

void AnimationTest::speedAtTheKnobEnds_data() {
  QTest::addColumn<double>("x");
  QTest::addColumn<int>("interval");
  QTest::addColumn<QString>("text");
  QTest::newRow("far left") << 0.0 << 250 << "0.25";
  QTest::newRow("beyond left") << -40.0 << 250 << "0.25";
  // 0.25 + 1.8 × 196 / 200 = 2.014
  QTest::newRow("far right") << 196.0 << 2014 << "2.01";
  QTest::newRow("beyond right") << 500.0 << 2014 << "2.01";
  QTest::newRow("middle") << 58.0 << 772 << "0.77";
  QTest::newRow("no trailing zero") << 50.0 << 700 << "0.7";
}

void AnimationTest::speedAtTheKnobEnds() {
  QFETCH(double, x);
  QFETCH(int, interval);
  QFETCH(QString, text);
  AnimationFixture f(1);
  f.player->moveSpeedKnob(x, 200, 4, true);
  QCOMPARE(f.player->intervalMs(), interval);
  QCOMPARE(f.player->secondsText(), text);
  QVERIFY(f.player->secondsPerFrame() < 2.05);
}

void AnimationTest::changingSpeedPauses() {
  AnimationFixture f(3);
  f.player->startAnimation();
  QVERIFY(f.loadDone());
  f.player->play();
  f.driver.wait(500);
  QCOMPARE(f.visibleFrame(), 1);
  f.player->moveSpeedKnob(100, 200, 4, false);
  QVERIFY(f.player->playing());
  f.player->moveSpeedKnob(100, 200, 4, true);
  QVERIFY(!f.player->playing());
  // The frame on the chart stays.
  f.driver.wait(3000);
  QCOMPARE(f.visibleFrame(), 1);
  // Playing again starts from the first frame at the new speed.
  f.player->play();
  f.driver.wait(1150);
  QCOMPARE(f.visibleFrame(), 0);
  f.driver.wait(1150);
  QCOMPARE(f.visibleFrame(), 1);
}

void AnimationTest::noRadioLayerAsksNothing() {
  AnimationFixture f(2);
  for (MapAreaVO *r : f.map()->LayerArray())
    r->hide();
  f.player->startAnimation();
  QVERIFY(!f.player->loading());
  f.driver.wait(200);
  QCOMPARE(f.server.requests(ANIMATION_PATH).size(), 0);
  // Leaving before any start restores nothing and breaks nothing.
  f.player->exit();
  QCOMPARE(f.player->shownFrame(), -1);
}

void AnimationTest::failedFrameCountsAndIsSkipped() {
  AnimationFixture f(3);
  f.server.route(QStringLiteral("/f1.png"), Route(testhttp::Mode::NotFound));
  f.player->startAnimation();
  QVERIFY(f.loadDone());
  QCOMPARE(f.player->percentText(), QStringLiteral("3 of 3"));
  QCOMPARE(f.player->frameCount(), 3);
  f.player->play();
  // Frame 0, then the failed one keeps frame 0 on the chart, then frame 2.
  const QList<int> shown{0, 0, 2, 0};
  for (int i = 0; i < shown.size(); ++i) {
    f.driver.wait(250);
    QCOMPARE(f.visibleFrame(), shown[i]);
  }
}

void AnimationTest::panelFromTheToolsMenu() {
  AnimationFixture f(3);
  AnimationPlayer *p = f.chart.animation->player();
  QVERIFY(p);
  // The loading panel is up, with its texts, for as long as frames load.
  int loadingUpdates = 0, hiddenWhileLoading = 0;
  QObject::connect(p, &AnimationPlayer::changed, p, [&] {
    if (!p->loading())
      return;
    ++loadingUpdates;
    if (!f.panelShows("mcLoading") || f.panelText("txtInfo") != p->infoText() ||
        f.panelText("txtPercent") != p->percentText())
      ++hiddenWhileLoading;
  });
  QCOMPARE(f.openPanel(), p);
  QVERIFY(f.chart.animation->isVisible());
  QCOMPARE(f.chart.toolsMenu->openEntry(), QStringLiteral("btnAnimation"));
  QVERIFY(loadDone(f, p));
  QVERIFY(loadingUpdates > 0);
  QCOMPARE(hiddenWhileLoading, 0);
  QVERIFY(!f.panelShows("mcLoading"));
  QCOMPARE(f.server.requests(ANIMATION_PATH).last().params.value("noofdays"), u"1");

  // A day box asks for its days and shows as the one checked.
  QVERIFY(f.driver.tapName(QStringLiteral("Animation/chk3")));
  QCOMPARE(f.server.requests(ANIMATION_PATH).size(), 2);
  QVERIFY(loadDone(f, p));
  QCOMPARE(f.server.requests(ANIMATION_PATH).last().params.value("noofdays"), u"3");
  QCOMPARE(f.panelText("txtPercent"), QStringLiteral("3 of 3"));
  for (const char *box : {"chk1", "chk3", "chk5", "chk7"})
    QCOMPARE(f.chart.animation->childByName(QString::fromLatin1(box))->currentFrame(), qstrcmp(box, "chk3") ? 1 : 2);

  platform::Bitmap *own = imageOf(p->animatedLayer());
  QVERIFY(f.panelShows("mcPlay") && !f.panelShows("mcPause"));
  QVERIFY(f.driver.tapName(QStringLiteral("Animation/mcPlay")));
  QVERIFY(p->playing());
  QVERIFY(!f.panelShows("mcPlay") && f.panelShows("mcPause"));
  f.driver.wait(500);
  QCOMPARE(f.visibleFrame(p), 1);
  QVERIFY(f.driver.tapName(QStringLiteral("Animation/mcPause")));
  QVERIFY(!p->playing());
  f.driver.wait(500);
  QCOMPARE(f.visibleFrame(p), 1);

  // Exit leaves the animation and shows the layer's own picture again.
  QVERIFY(f.driver.tapName(QStringLiteral("Animation/mcExit")));
  QVERIFY(!f.chart.animation->isVisible());
  QVERIFY(f.chart.toolsMenu->openEntry().isEmpty());
  QVERIFY(own->visibleFlag());
  QCOMPARE(p->shownFrame(), -1);

  // So does the device's Back key; another tool opened closes it too.
  QVERIFY(f.openPanel());
  QVERIFY(loadDone(f, p));
  QVERIFY(f.driver.tapName(QStringLiteral("Animation/mcPlay")));
  f.driver.wait(250);
  QCOMPARE(f.visibleFrame(p), 0);
  f.driver.key(Qt::Key_Back);
  QVERIFY(!f.chart.animation->isVisible());
  QVERIFY(own->visibleFlag());
  QCOMPARE(p->shownFrame(), -1);
  QVERIFY(f.openPanel());
  f.chart.toolsMenu->openTool(QStringLiteral("btnRangeBearing"));
  QVERIFY(!f.chart.animation->isVisible());
}

void AnimationTest::speedKnobDragged_data() {
  QTest::addColumn<QString>("mode");
  QTest::newRow("mouse") << Global::PC_MODE;
  QTest::newRow("touch") << Global::MOBILE_MODE;
}

void AnimationTest::speedKnobDragged() {
  QFETCH(QString, mode);
  Global::setRunMode(mode);
  AnimationFixture f(2);
  AnimationPlayer *p = f.openPanel();
  QVERIFY(p);
  QVERIFY(loadDone(f, p));
  platform::DisplayObject *knob = f.barPart("mcSpeed", "mcSlider");
  platform::DisplayObject *track = f.barPart("mcSpeed", "mcTrack");
  const bool touch = mode == Global::MOBILE_MODE;
  auto drag = [&](qreal dx) { f.drag(touch, knob->mapToScene(knob->boundingRect().center()), dx); };
  // Past the right end: the knob stops at the track's end, the top speed.
  drag(400);
  const double top =
      AnimationPlayer::MIN_SECONDS + AnimationPlayer::SPEED_RANGE * (track->width() - knob->width()) / track->width();
  QCOMPARE(knob->x() - track->x(), track->width() - knob->width());
  QCOMPARE(p->intervalMs(), qRound(top * 1000));
  QCOMPARE(f.panelText("txtSec"), p->secondsText());
  QCOMPARE(f.panelText("txtSec"), QString::number(std::trunc(top * 100) / 100));
  // Past the left end: back to the fastest.
  drag(-400);
  QCOMPARE(knob->x(), track->x());
  QCOMPARE(f.panelText("txtSec"), QStringLiteral("0.25"));
  QCOMPARE(p->intervalMs(), 250);
  QVERIFY(!p->playing());
}

void AnimationTest::positionKnobMovesOnlyTheBar_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<bool>("playing");
  QTest::newRow("mouse, paused") << Global::PC_MODE << false;
  QTest::newRow("mouse, playing") << Global::PC_MODE << true;
  QTest::newRow("touch, paused") << Global::MOBILE_MODE << false;
  QTest::newRow("touch, playing") << Global::MOBILE_MODE << true;
}

void AnimationTest::positionKnobMovesOnlyTheBar() {
  QFETCH(QString, mode);
  QFETCH(bool, playing);
  Global::setRunMode(mode);
  const bool touch = mode == Global::MOBILE_MODE;
  AnimationFixture f(4);
  AnimationPlayer *p = f.openPanel();
  QVERIFY(p);
  QVERIFY(loadDone(f, p));
  platform::DisplayObject *knob = f.barPart("mcPosition", "mcSlider");
  platform::DisplayObject *track = f.barPart("mcPosition", "mcTrack");
  platform::DisplayObject *fill = f.barPart("mcPosition", "mcProgress");
  QCOMPARE(f.panelText("txtFrame"), QStringLiteral("4 frames"));
  // The first frame on the chart, playing or paused on it.
  QVERIFY(f.driver.tapName(QStringLiteral("Animation/mcPlay")));
  f.driver.wait(250);
  QCOMPARE(f.visibleFrame(p), 0);
  if (!playing)
    QVERIFY(f.driver.tapName(QStringLiteral("Animation/mcPause")));
  const auto along = [&](qreal fraction) { return track->mapToScene(QPointF(fraction * track->width(), 4)); };

  // Dragged to 60 % of the track: knob and fill follow, the frame stays.
  f.drag(touch, along(0.1), 0.5 * track->width() * track->sceneTransform().m11());
  QCOMPARE(fill->scaleX(), 0.6);
  QCOMPARE(knob->x(), track->x() + 0.6 * track->width());
  QCOMPARE(f.visibleFrame(p), 0);
  QCOMPARE(f.panelText("txtFrame"), QStringLiteral("1 of 4"));
  QCOMPARE(p->playing(), playing);
  // The next tick puts the bar back at the playing position; in pause it stays.
  f.driver.wait(250);
  QCOMPARE(f.visibleFrame(p), playing ? 1 : 0);
  QCOMPARE(fill->scaleX(), playing ? 0.5 : 0.6);

  // Past either end: the bar's ends, the frame still unchanged.
  p->pause();
  const int shown = f.visibleFrame(p);
  f.drag(touch, along(0.3), -400);
  QCOMPARE(p->barFraction(), 0.0);
  QCOMPARE(knob->x(), track->x());
  f.drag(touch, along(0.3), 400);
  QCOMPARE(p->barFraction(), 1.0);
  QCOMPARE(fill->scaleX(), 1.0);
  QCOMPARE(f.visibleFrame(p), shown);
}

void AnimationTest::stepButtonShowsTheNextFrame() {
  AnimationFixture f(3);
  AnimationPlayer *p = f.openPanel();
  QVERIFY(p);
  QVERIFY(loadDone(f, p));
  QVERIFY(f.driver.tapName(QStringLiteral("Animation/mcStep")));
  QCOMPARE(f.visibleFrame(p), 0);
  QCOMPARE(f.panelText("txtFrame"), QStringLiteral("1 of 3"));
  // Stepping while playing pauses on the next frame.
  QVERIFY(f.driver.tapName(QStringLiteral("Animation/mcPlay")));
  f.driver.wait(250);
  QCOMPARE(f.visibleFrame(p), 1);
  QVERIFY(f.driver.tapName(QStringLiteral("Animation/mcStep")));
  QVERIFY(!p->playing());
  QVERIFY(f.panelShows("mcPlay"));
  QCOMPARE(f.visibleFrame(p), 2);
  QVERIFY(f.driver.tapName(QStringLiteral("Animation/mcStep")));
  QCOMPARE(f.visibleFrame(p), 0);
  QCOMPARE(f.panelText("txtFrame"), QStringLiteral("1 of 3"));
  f.driver.wait(1000);
  QCOMPARE(f.visibleFrame(p), 0);
}

// The date of the frame on the chart, with its time where it has one; none
// before the first frame and for a frame that carries no date.
void AnimationTest::frameDateWhilePlayingAndStepped() {
  AnimationFixture f(
      4, QSize(32, 16),
      {R"( date="2026-12-21" time="06:00")", R"( date="2026-12-21" time="18:00")", R"( date="2026-12-22")", QString()});
  AnimationPlayer *p = f.openPanel();
  QVERIFY(p);
  QVERIFY(loadDone(f, p));
  QCOMPARE(f.panelText("txtFrameDate"), QString());
  QVERIFY(f.driver.tapName(QStringLiteral("Animation/mcPlay")));
  f.driver.wait(250);
  QCOMPARE(f.visibleFrame(p), 0);
  QCOMPARE(f.panelText("txtFrameDate"), QStringLiteral("Mon, Dec 21, 06:00"));
  f.driver.wait(250);
  QCOMPARE(f.visibleFrame(p), 1);
  QCOMPARE(f.panelText("txtFrameDate"), QStringLiteral("Mon, Dec 21, 18:00"));
  QVERIFY(f.driver.tapName(QStringLiteral("Animation/mcStep")));
  QCOMPARE(f.visibleFrame(p), 2);
  QCOMPARE(f.panelText("txtFrameDate"), QStringLiteral("Tue, Dec 22"));
  QVERIFY(f.driver.tapName(QStringLiteral("Animation/mcStep")));
  QCOMPARE(f.visibleFrame(p), 3);
  QCOMPARE(f.panelText("txtFrameDate"), QString());
  QVERIFY(f.driver.tapName(QStringLiteral("Animation/mcStep")));
  QCOMPARE(f.panelText("txtFrameDate"), QStringLiteral("Mon, Dec 21, 06:00"));
}

FISHCHART_TEST_MAIN(AnimationTest)
#include "tst_animation.moc"

// A frame stands in for the layer's own picture (64 x 32 here) and is
// stretched as it is: a larger one is decoded at that size, keeping its
// proportions, and still covers the same area of the chart.
void AnimationTest::framesAreDecodedAtTheLayersSize() {
  AnimationFixture f(2, QSize(1024, 512));
  f.player->startAnimation();
  QVERIFY(f.loadDone());
  const platform::Bitmap *own = imageOf(f.player->animatedLayer());
  QVERIFY(own);
  f.player->step();
  QCOMPARE(f.visibleFrame(), 0);
  const platform::Bitmap *frame = nullptr;
  for (platform::DisplayObject *c : f.player->animatedLayer()->children())
    if (c->visibleFlag())
      frame = qobject_cast<platform::Bitmap *>(c);
  QVERIFY(frame);
  QCOMPARE(frame->image().size(), QSize(64, 32));
  const platform::DisplayObject *layer = f.player->animatedLayer();
  QVERIFY(std::abs(frame->getBounds(layer).width() - own->getBounds(layer).width()) < 0.01);
}

// Frames past MAX_FRAMES are not fetched; frames past the budget of decoded
// bytes count as failed (shown as the frame before them).
void AnimationTest::framesAreCappedAndBudgeted() {
  {
    AnimationFixture f(AnimationPlayer::MAX_FRAMES + 5);
    f.player->startAnimation();
    QVERIFY(f.loadDone());
    QCOMPARE(f.player->frameCount(), AnimationPlayer::MAX_FRAMES);
    QCOMPARE(f.server.requests(QStringLiteral("/f%1.png").arg(AnimationPlayer::MAX_FRAMES)).size(), 0);
  }
  AnimationFixture f(5);
  f.player->setFrameBudget(3 * 32 * 16 * 4);
  f.player->startAnimation();
  QVERIFY(f.loadDone());
  QCOMPARE(f.player->frameCount(), 5);
  f.player->play();
  const QList<int> shown{0, 1, 2, 2, 2, 0};
  for (int i = 0; i < shown.size(); ++i) {
    f.driver.wait(250);
    QCOMPARE(f.visibleFrame(), shown[i]);
  }
}

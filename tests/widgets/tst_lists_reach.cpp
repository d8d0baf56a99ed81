// Every list of the app scrolled to its end with its own input (held arrows,
// a finger dragging): the last row then lies whole inside the list's window
// and on the screen, however the list rests below the window's top and
// whatever its step.

#include "TestSupport.h"

#include "layers/CateVO.h"
#include "layers/CategoryMenu.h"
#include "layers/DateList.h"
#include "layers/DateVO.h"
#include "login/ScrollingList.h"
#include "overlays/HotByteVO.h"
#include "reports/BuoysReport.h"
#include "reports/HoteByteReport.h"
#include "reports/WrittenReports.h"

#include "shell/Global.h"

#include "platform/Assets.h"
#include "platform/Clock.h"
#include "platform/Driver.h"
#include "platform/Stage.h"
#include "platform/TextField.h"

#include <functional>

using platform::DisplayObject;
using platform::TextField;

namespace {

const QRectF SCREEN(0, 0, platform::Stage::WIDTH, platform::Stage::HEIGHT);
// Where the welcome panel shows the reports on the chart screen.
const QPointF HOT_BITE_REPORT(0, 194);
const QPointF BUOY_REPORT(0, 184);

// One list on the screen: how to scroll it to its end, where its last row,
// the bottom edge of all its content and its window lie then (design surface).
struct List {
  std::function<void()> scrollToEnd;
  std::function<QRectF()> lastRow;
  std::function<qreal()> contentBottom;
  std::function<QRectF()> window;
  std::function<void()> cleanup = [] {};
};

// The window an object clips its list to, on the design surface; without a
// mask, all of it.
QRectF windowOf(const DisplayObject *clip) {
  return clip->hasMask() ? clip->mapToScene(clip->maskPath().boundingRect()).boundingRect() : clip->getBounds();
}

QDomElement element(QDomDocument &doc, const QString &xml) {
  doc.setContent(xml);
  return doc.documentElement();
}

} // namespace

class ListsReachTest : public QObject {
  Q_OBJECT
  std::unique_ptr<testing::StageFixture> f;

  void hold(DisplayObject *arrow, int frames) {
    const QPointF at = arrow->getBounds().center();
    f->driver.mouse(QStringLiteral("down"), at);
    f->driver.wait(frames * platform::Clock::FRAME_INTERVAL_MS);
    f->driver.mouse(QStringLiteral("up"), at);
  }
  // A finger (the mouse) drags from one point up to another, ten times over,
  // and the list comes to rest.
  void dragUp(QPointF from, QPointF to) {
    for (int n = 0; n < 10; ++n) {
      f->driver.mouse(QStringLiteral("down"), from);
      for (int i = 1; i <= 8; ++i) {
        f->driver.wait(platform::Clock::FRAME_INTERVAL_MS);
        f->driver.mouse(QStringLiteral("move"), from + (to - from) * i / 8);
      }
      f->driver.wait(600);
      f->driver.mouse(QStringLiteral("up"), to);
    }
    f->driver.wait(3000);
  }

  List dateList(int count) {
    QString dates;
    for (int i = 0; i < count; ++i)
      dates += QStringLiteral("<date id=\"%1\" path=\"\">Date %1</date>").arg(i);
    QDomDocument doc;
    QDomElement root = element(doc, u"<s>" + dates + u"</s>");
    QList<QDomElement> list;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
      list << e;
    auto *dl = new DateList(list, f->root());
    dl->setPos(0, 30);
    return {[this, dl] { hold(dl->downArrow(), 100); }, [dl] { return dl->rows().last()->getBounds(); },
            [dl] { return dl->rows().last()->getBounds().bottom(); },
            [dl] { return windowOf(dl->Container()->parentObject()); }};
  }

  List categoryMenu(int count) {
    auto *view = new DisplayObject(f->root());
    view->setPos(HOT_BITE_REPORT);
    platform::Assets::build(view, QStringLiteral("HotBiteReportBG"));
    auto *menu = new CategoryMenu(view, view);
    QStringList categories{QStringLiteral("All")};
    for (int i = 1; i < count; ++i)
      categories << QStringLiteral("Category %1").arg(i);
    menu->init(categories);
    f->driver.tap(menu->menuButton()->getBounds().center());
    return {[this, menu] {
              const QRectF shown = menu->list()->getBounds() & SCREEN;
              dragUp(QPointF(shown.center().x(), shown.bottom() - 5), QPointF(shown.center().x(), shown.top() + 5));
            },
            [menu] { return menu->rows().last()->getBounds(); },
            [menu] {
              // The list's background with its outline.
              const DisplayObject *list = menu->list();
              return list->mapToScene(QPointF(0, list->contentBounds().bottom())).y();
            },
            [menu] { return windowOf(menu->list()); }};
  }

  List regionList(int count) {
    QString regions;
    for (int i = 1; i <= count; ++i)
      regions += QStringLiteral("<region><id>%1</id><name>Region %1</name></region>").arg(i);
    QDomDocument doc;
    QDomElement root = element(doc, u"<regions>" + regions + u"</regions>");
    QList<QDomElement> list;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
      list << e;
    auto *sl = new ScrollingList(list, f->root());
    sl->setY(ScrollingList::HEADER_HEIGHT);
    auto last = [sl] {
      const qreal top = (sl->rowCount() - 1) * ScrollingList::ROW_HEIGHT - sl->scrollPosition();
      return sl->mapToScene(QRectF(0, top, platform::Stage::WIDTH, ScrollingList::ROW_HEIGHT)).boundingRect();
    };
    return {[this] { dragUp(QPointF(240, 300), QPointF(240, 60)); }, last, [last] { return last().bottom(); },
            [sl] { return windowOf(sl); }};
  }

  List hotBiteTable(int count) {
    auto *report = new HoteByteReport;
    auto *view = new DisplayObject(f->root());
    view->setPos(HOT_BITE_REPORT);
    platform::Assets::build(view, QStringLiteral("HotBiteReportBG"));
    report->init(view);
    auto *area = new DisplayObject(f->root());
    new DisplayObject(area);
    QDomDocument doc;
    for (int i = 0; i < count; ++i) {
      QDomElement e = doc.createElement(QStringLiteral("item"));
      e.setAttribute(QStringLiteral("label"), QStringLiteral("L%1").arg(i));
      e.setAttribute(QStringLiteral("species"), QStringLiteral("Species %1").arg(i + 1));
      e.setAttribute(QStringLiteral("category"), QStringLiteral("A"));
      e.setAttribute(QStringLiteral("icon"), QStringLiteral("Day1"));
      e.setAttribute(QStringLiteral("date"), QStringLiteral("12/%1/2026").arg(i + 1));
      e.setAttribute(QStringLiteral("latitude"), QStringLiteral("33 %1.000 N").arg(i));
      e.setAttribute(QStringLiteral("longitude"), QStringLiteral("118 %1.000 W").arg(i));
      new HotByteVO(e, area);
    }
    report->initReport(area);
    // The number column's last line: its text ends the table's rows.
    auto *numbers = qobject_cast<TextField *>(view->findByName(QStringLiteral("txtNo")));
    const qreal line = numbers->textHeight() / count;
    DisplayObject *table = view->findByName(QStringLiteral("TextContainer"));
    return {[this, view] { hold(view->findByName(QStringLiteral("btnDownArrow1")), 200); },
            [numbers, line] {
              const QRectF text =
                  numbers->mapToScene(QRectF(0, 0, numbers->width(), numbers->textHeight())).boundingRect();
              return QRectF(text.left(), text.bottom() - line, text.width(), line);
            },
            [table] {
              // The table is as high as its highest column.
              qreal height = 0;
              for (DisplayObject *c : table->children())
                if (auto *t = qobject_cast<TextField *>(c))
                  height = std::max(height, t->fieldHeight());
              return table->mapToScene(QPointF(0, height)).y();
            },
            [view] { return windowOf(view->findByName(QStringLiteral("TableClip"))); }, [report] { delete report; }};
  }

  List buoyReport(int count) {
    auto *report = new BuoysReport;
    auto *view = new DisplayObject(f->root());
    view->setPos(BUOY_REPORT);
    platform::Assets::build(view, QStringLiteral("BuoysReportBG"));
    report->init(view);
    QString html;
    for (int i = 0; i < count; ++i)
      html += QStringLiteral("<p>Line %1 of the buoy's report</p>").arg(i);
    report->showLabel1(QStringLiteral("46025 Santa Monica"), html);
    TextField *column = report->column(1);
    return {[this, view] { hold(view->findByName(QStringLiteral("btnDownArrow1")), 300); },
            [column] {
              const QRectF text =
                  column->mapToScene(QRectF(0, 0, column->width(), column->fieldHeight())).boundingRect();
              return QRectF(text.left(), text.bottom() - 12, text.width(), 12);
            },
            [column] { return column->mapToScene(QPointF(0, column->fieldHeight())).y(); },
            [view] { return windowOf(view->findByName(QStringLiteral("clip1"))); }, [report] { delete report; }};
  }

  List writtenReport(int count) {
    auto *view = new WrittenReports(f->root());
    view->setPos(HOT_BITE_REPORT);
    QString content;
    for (int i = 0; i < count; ++i)
      content += QStringLiteral("<p>Paragraph %1 of the offshore report.</p>").arg(i);
    QDomDocument doc;
    element(doc, QStringLiteral("<reports><item><title>Offshore</title><content></content><images/></item></reports>"));
    doc.documentElement()
        .firstChildElement()
        .firstChildElement(QStringLiteral("content"))
        .appendChild(doc.createTextNode(content));
    view->setContent(doc);
    f->driver.wait(200);
    DisplayObject *holder = view->textHolder(1);
    DisplayObject *mask = holder->parentObject()->childByName(QStringLiteral("msk"));
    return {
        [this, holder] {
          const QRectF shown = holder->getBounds();
          dragUp(QPointF(shown.center().x(), shown.bottom() - 5), QPointF(shown.center().x(), shown.top() + 5));
        },
        [holder] {
          // The last field's text, its last line.
          TextField *last = nullptr;
          for (DisplayObject *c : holder->children())
            if (auto *t = qobject_cast<TextField *>(c))
              last = t;
          const QRectF text = last->mapToScene(QRectF(0, 0, last->width(), last->textHeight())).boundingRect();
          return QRectF(text.left(), text.bottom() - 12, text.width(), 12);
        },
        [holder] {
          QRectF all;
          for (DisplayObject *c : holder->children())
            all |= c->getBounds();
          return all.bottom();
        },
        [holder, mask] {
          return holder->parentObject()->mapToScene(QRectF(mask->pos(), mask->contentBounds().size())).boundingRect();
        }};
  }

private slots:
  void init() {
    Global::setRunMode(Global::PC_MODE);
    f = std::make_unique<testing::StageFixture>();
  }
  void cleanup() { f.reset(); }

  void lastRowReachable_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("rows");
    // Two lengths each, so that no step happens to land on the end.
    for (const auto &[list, counts] :
         {std::pair{"date list", std::pair{30, 31}}, std::pair{"category menu", std::pair{20, 13}},
          std::pair{"region list", std::pair{40, 41}}, std::pair{"hot-bite table", std::pair{25, 26}},
          std::pair{"buoy report", std::pair{40, 41}}, std::pair{"written report", std::pair{40, 41}}})
      for (int n : {counts.first, counts.second})
        QTest::addRow("%s, %d rows", list, n) << QString::fromLatin1(list) << n;
  }
  void lastRowReachable() {
    QFETCH(QString, list);
    QFETCH(int, rows);
    const QHash<QString, std::function<List(int)>> make{
        {QStringLiteral("date list"), [this](int n) { return dateList(n); }},
        {QStringLiteral("category menu"), [this](int n) { return categoryMenu(n); }},
        {QStringLiteral("region list"), [this](int n) { return regionList(n); }},
        {QStringLiteral("hot-bite table"), [this](int n) { return hotBiteTable(n); }},
        {QStringLiteral("buoy report"), [this](int n) { return buoyReport(n); }},
        {QStringLiteral("written report"), [this](int n) { return writtenReport(n); }}};
    List l = make.value(list)(rows);
    // Many rows: the last one starts out of view.
    const QRectF shown = l.window() & SCREEN;
    QVERIFY(!shown.contains(l.lastRow()));
    l.scrollToEnd();
    const QRectF row = l.lastRow(), window = l.window() & SCREEN;
    const QString where = QStringLiteral("last row %1..%2, window %3..%4")
                              .arg(row.top())
                              .arg(row.bottom())
                              .arg(window.top())
                              .arg(window.bottom());
    QVERIFY2(row.top() >= window.top() - 0.5 && row.bottom() <= window.bottom() + 0.5, qPrintable(where));
    // At its end, not short of it nor past it: the content's bottom edge
    // meets the window's.
    QVERIFY2(qAbs(l.contentBottom() - window.bottom()) <= 0.5,
             qPrintable(where + QStringLiteral(", content's bottom %1").arg(l.contentBottom())));
    l.cleanup();
  }
};

FISHCHART_TEST_MAIN(ListsReachTest)
#include "tst_lists_reach.moc"

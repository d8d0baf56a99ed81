#include "TestSupport.h"

#include "reports/ArcGraph.h"

#include "platform/TextField.h"

#include <fishchart/tides/Predictor.h>
#include <fishchart/tides/StationFiles.h>
#include <fishchart/tides/TideDocument.h>

#include <QDomDocument>
#include <QTime>
#include <QTimeZone>

#include <cmath>

namespace {
struct Reading {
  int day; // 1 to 3
  QString time;
  QString value;
};

// A tide document with the readings given; days without one are left out
// unless listed in days.
QDomDocument tides(const QList<Reading> &readings, QList<int> days = {1, 2, 3}) {
  QString xml = QStringLiteral("<tides>");
  for (int d : days) {
    xml += QStringLiteral("<date%1 label=\"Day %1\">").arg(d);
    for (const Reading &r : readings)
      if (r.day == d)
        xml += QStringLiteral("<time value=\"%1\">%2</time>").arg(r.value, r.time);
    xml += QStringLiteral("</date%1>").arg(d);
  }
  xml += QStringLiteral("</tides>");
  QDomDocument doc;
  doc.setContent(xml);
  return doc;
}

bool near(qreal a, qreal b) { return std::abs(a - b) < 0.001; }
QString where(const QPointF &p) { return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y()); }
} // namespace

using Labels = QList<ArcGraph::WindowLabel>;

class TideGraphTest : public QObject {
  Q_OBJECT
private slots:
  // Where a reading lies: readings over day 1, heights on the scale.
  void readingPositions_data() {
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QPointF>("pos");
    QTest::newRow("00:00") << 1 << "00:00"
                           << "0" << QPointF(30, 101.875);
    QTest::newRow("06:00") << 1 << "06:00"
                           << "0" << QPointF(75.833, 101.875);
    QTest::newRow("12:00") << 1 << "12:00"
                           << "0" << QPointF(121.667, 101.875);
    QTest::newRow("18:00") << 1 << "18:00"
                           << "0" << QPointF(167.5, 101.875);
    QTest::newRow("24:00") << 1 << "24:00"
                           << "0" << QPointF(213.333, 101.875);
    QTest::newRow("05:30, seconds ignored") << 1 << "05:30:59"
                                            << "0" << QPointF(30 + 5.5 * 7.6389, 101.875);
    QTest::newRow("day 3 at 12:00") << 3 << "12:00"
                                    << "0" << QPointF(488.333, 101.875);
    QTest::newRow("+6") << 1 << "00:00"
                        << "6" << QPointF(30, 23.125);
    QTest::newRow("-1") << 1 << "00:00"
                        << "-1" << QPointF(30, 115);
    // Not clamped: 13.125 above the +6 line, outside the grid.
    QTest::newRow("7 ft") << 1 << "00:00"
                          << "7" << QPointF(30, 23.125 - 13.125);
  }
  void readingPositions() {
    QFETCH(int, day);
    QFETCH(QString, time);
    QFETCH(QString, value);
    QFETCH(QPointF, pos);
    ArcGraph graph;
    graph.draw(tides({{day, time, value}}));
    QCOMPARE(graph.points().size(), 1);
    QPointF p = graph.points().first();
    QVERIFY2(near(p.x(), pos.x()) && near(p.y(), pos.y()), qPrintable(where(p)));
    // The dot itself lies there.
    auto *dots = graph.childByName(QStringLiteral("dots"));
    QCOMPARE(dots->numChildren(), 1);
    QVERIFY2(near(dots->childAt(0)->x(), pos.x()) && near(dots->childAt(0)->y(), pos.y()),
             qPrintable(where(dots->childAt(0)->pos())));
  }

  // The turning-point labels under the quarter days.
  void windowLabels_data() {
    QTest::addColumn<QList<Reading>>("readings");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<QPointF>>("positions");
    // A rise to 05:00, then a fall: the peak labels the first window.
    QTest::newRow("peak at 05:00") << QList<Reading>{{1, "00:00", "0.5"}, {1, "01:00", "1"},   {1, "02:00", "1.5"},
                                                     {1, "03:00", "2"},   {1, "04:00", "2.5"}, {1, "05:00", "3"},
                                                     {1, "06:00", "2.5"}, {1, "07:00", "2"}}
                                   << QStringList{"05:00\n3", "06:00\n2.5"} << QList<QPointF>{{40, 112}, {85.833, 112}};
    // 06:00 still belongs to the first window: it is the reading labelled.
    QTest::newRow("06:00 in the first window")
        << QList<Reading>{{1, "00:00", "1"}, {1, "06:00", "2.4"}, {1, "07:00", "1"}}
        << QStringList{"06:00\n2.4", "06:00\n2.4"} << QList<QPointF>{{40, 112}, {85.833, 112}};
    // The previous height starts at -3: two falling readings make the first a turning point.
    QTest::newRow("first reading turns") << QList<Reading>{{1, "00:00", "4.0"}, {1, "01:00", "3.5"}}
                                         << QStringList{"00:00\n4"} << QList<QPointF>{{40, 112}};
    // 13:00 after 05:00 closes only the first window, 14:00 the second; a
    // window without a turning point shows the last reading fed.
    QTest::newRow("one window per reading")
        << QList<Reading>{{1, "05:00", "-0.3"}, {1, "13:00", "2"}, {1, "14:00", "3"}}
        << QStringList{"05:00\n-0.3", "05:00\n-0.3", "05:00\n-0.3"}
        << QList<QPointF>{{40, 112}, {85.833, 112}, {131.667, 112}};
    // A window that closes before any reading at all has nothing to show.
    QTest::newRow("no reading before 06:00") << QList<Reading>{{1, "07:00", "1"}} << QStringList{} << QList<QPointF>{};
    // Days carry the last turning point over; each day starts at its own x.
    QTest::newRow("second day")
        << QList<Reading>{{1, "00:00", "1"}, {1, "01:00", "2"}, {2, "00:00", "1"}, {2, "07:00", "0"}}
        << QStringList{"01:00\n2", "00:00\n1", "00:00\n1"} << QList<QPointF>{{40, 112}, {223.333, 112}, {269.167, 112}};
  }
  void windowLabels() {
    QFETCH(QList<Reading>, readings);
    QFETCH(QStringList, texts);
    QFETCH(QList<QPointF>, positions);
    ArcGraph graph;
    graph.draw(tides(readings));
    QStringList got;
    for (const auto &l : graph.windowLabels())
      got << l.text;
    QCOMPARE(got, texts);
    for (int i = 0; i < positions.size(); ++i) {
      QPointF p = graph.windowLabels()[i].pos;
      QVERIFY2(near(p.x(), positions[i].x()) && near(p.y(), positions[i].y()), qPrintable(where(p)));
    }
    // Each label is a text on the graph at its place.
    QList<platform::TextField *> fields;
    for (auto *o : graph.childByName(QStringLiteral("labels"))->children())
      if (o->name() == u"windowLabel")
        fields << qobject_cast<platform::TextField *>(o);
    QCOMPARE(fields.size(), texts.size());
    for (int i = 0; i < fields.size(); ++i) {
      QCOMPARE(fields[i]->text(), texts[i]);
      QCOMPARE(fields[i]->defaultTextFormat().size, 9.0);
    }
  }

  // A day of a reading every 30 s: the graph draws every second one, still
  // over the whole day, and finds the same highs and lows (05:00 and 17:00
  // at 5 feet, 11:00 and 23:00 at 1 foot).
  void denseDayIsThinned() {
    QList<Reading> readings;
    constexpr int PER_DAY = 2 * 24 * 60;
    for (int i = 0; i < PER_DAY; ++i) {
      const int seconds = i * 30;
      const double v = 3 + 2 * std::cos(2 * M_PI * (seconds - 5 * 3600) / (12 * 3600.0));
      readings.append(
          {1, QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss")), QString::number(v, 'f', 6)});
    }
    readings.append({2, "03:00", "2"});
    ArcGraph graph;
    graph.draw(tides(readings));
    const QList<QPointF> dots = graph.points();
    QCOMPARE(dots.size(), PER_DAY / 2 + 1);
    QCOMPARE(graph.childByName(QStringLiteral("dots"))->numChildren(), PER_DAY / 2 + 1);
    QVERIFY(near(dots.first().x(), 30));
    QVERIFY2(dots[dots.size() - 2].x() > 213, qPrintable(where(dots[dots.size() - 2])));
    QStringList day1;
    for (const ArcGraph::WindowLabel &l : graph.windowLabels())
      if (l.day == 0)
        day1 << l.text;
    QCOMPARE(day1, QStringList({"05:00\n5", "11:00\n1", "17:00\n5", "23:00\n1"}));
  }

  // A missing day is left empty and the others drawn; no document, or an
  // empty one, draws the grid and its scale only.
  void missingData() {
    ArcGraph graph;
    graph.draw(tides({{1, "00:00", "1"}, {3, "00:00", "2"}}, {1, 3}));
    QCOMPARE(graph.points().size(), 2);
    QVERIFY(near(graph.points()[1].x(), 396.667));
    QCOMPARE(graph.dayHeadings(), QStringList({"Day 1", "", "Day 3"}));
    for (const std::optional<QDomDocument> &doc : {std::optional<QDomDocument>(), std::optional(QDomDocument())}) {
      ArcGraph empty;
      empty.draw(doc);
      QVERIFY(empty.points().isEmpty());
      QVERIFY(empty.dayHeadings().isEmpty());
      QStringList rows;
      for (auto *o : empty.childByName(QStringLiteral("labels"))->children())
        rows << qobject_cast<platform::TextField *>(o)->text();
      QCOMPARE(rows, QStringList({"+6", "+5", "+4", "+3", "+2", "+1", "  0", "-1"}));
      QVERIFY(!empty.childByName(QStringLiteral("grid"))->graphics().isEmpty());
    }
  }

  // A document the service predicts from a station: every quarter day that
  // holds a high or low is labelled with its last one, at the minute and
  // height the predictor prints; a turn just after a quarter's start too.
  void predictedDocument_data() {
    QTest::addColumn<QString>("station");
    QTest::addColumn<QDate>("date");
    QTest::newRow("mixed, a low at 12:16, then the change to daylight saving") << "9410170" << QDate(2025, 3, 8);
    QTest::newRow("mixed, winter") << "9410170" << QDate(2025, 1, 1);
    QTest::newRow("diurnal") << "8729840" << QDate(2025, 1, 1);
    QTest::newRow("semidiurnal") << "8534720" << QDate(2020, 1, 1);
  }
  void predictedDocument() {
    QFETCH(QString, station);
    QFETCH(QDate, date);
    using namespace fishchart::tides;
    QString error;
    const auto s = StationFiles::fromDatabase(StationFiles::defaultDatabase(), station, &error);
    QVERIFY2(s, qPrintable(error));
    const auto predictor = Predictor::make(*s, &error);
    QVERIFY2(predictor, qPrintable(error));
    QDomDocument doc;
    QVERIFY(doc.setContent(tideDocument(*predictor, date)));
    ArcGraph graph;
    graph.draw(doc);
    const Labels labels = graph.windowLabels();
    int checked = 0;
    for (int day = 0; day < 3; ++day) {
      const QDate d = date.addDays(day);
      QStringList window[4];
      for (const Predictor::Event &e :
           predictor->events(QDateTime(d, QTime(0, 0), s->zone), QDateTime(d.addDays(1), QTime(0, 0), s->zone))) {
        const QTime t = e.utc.addSecs(30).toTimeZone(s->zone).time();
        const int minute = t.hour() * 60 + t.minute();
        if (minute > 23 * 60 + 30)
          continue; // the day's last reading: no reading after it shows the turn
        const double shown = std::round(e.heightFt * 100) / 100;
        window[minute == 0 ? 0 : (minute - 1) / 360] << t.toString(QStringLiteral("HH:mm")) + u'\n' +
                                                            QString::number(shown, 'g', QLocale::FloatingPointShortest);
      }
      for (int w = 0; w < 4; ++w) {
        if (window[w].isEmpty())
          continue;
        const auto label = std::find_if(labels.begin(), labels.end(), [&](const ArcGraph::WindowLabel &l) {
          return l.day == day && l.window == w + 1;
        });
        QVERIFY2(label != labels.end(), qPrintable(QStringLiteral("day %1 window %2").arg(day).arg(w + 1)));
        QCOMPARE(label->text, window[w].last());
        ++checked;
      }
    }
    QVERIFY(checked >= 4);
  }

  // A reading whose height or time is no usable number is left out with a
  // line saying why: the graph is the one of the document without it.
  void aBadReadingIsSkipped_data() {
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("value");
    QTest::newRow("height 1e308") << "01:00"
                                  << "1e308";
    QTest::newRow("height -1e308") << "01:00"
                                   << "-1e308";
    QTest::newRow("height nan") << "01:00"
                                << "nan";
    QTest::newRow("height inf") << "01:00"
                                << "inf";
    QTest::newRow("height 12abc") << "01:00"
                                  << "12abc";
    QTest::newRow("height of a huge int") << "01:00"
                                          << "99999999999999999999";
    QTest::newRow("hours nan") << "nan:00"
                               << "2";
    QTest::newRow("hours 1e308") << "1e308:00"
                                 << "2";
    QTest::newRow("minutes -inf") << "01:-inf"
                                  << "2";
  }
  void aBadReadingIsSkipped() {
    QFETCH(QString, time);
    QFETCH(QString, value);
    const QList<Reading> good{{1, "00:00", "1"}, {1, "02:00", "1"}, {1, "07:00", "0.5"}};
    ArcGraph expected;
    expected.draw(tides(good));
    QList<Reading> withBad = good;
    withBad.insert(1, {1, time, value});
    ArcGraph graph;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^ArcGraph::drawData::reading \"" +
                                                          QRegularExpression::escape(time) + u"\" skipped: "));
    graph.draw(tides(withBad));
    QCOMPARE(graph.points(), expected.points());
    QStringList got, want;
    for (const auto &l : graph.windowLabels())
      got << l.text;
    for (const auto &l : expected.windowLabels())
      want << l.text;
    QCOMPARE(got, want);
    QCOMPARE(graph.childByName(QStringLiteral("dots"))->numChildren(), int(good.size()));
  }
};

FISHCHART_TEST_MAIN(TideGraphTest)
#include "tst_tidegraph.moc"

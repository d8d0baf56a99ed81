#include "TestSupport.h"

#include "reports/ArcGraph.h"

#include "platform/TextField.h"

#include <fishchart/tides/Predictor.h>
#include <fishchart/tides/StationFiles.h>
#include <fishchart/tides/TideDocument.h>

#include <QDomDocument>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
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

  // A label under every high and low, centred on its turn: a run of equal
  // heights is one turn at its middle reading, a turn across midnight is
  // labelled once, the first and last readings are never turns, and a
  // missing day breaks the sequence.
  void turnLabels_data() {
    QTest::addColumn<QList<Reading>>("readings");
    QTest::addColumn<QStringList>("texts"); // "H" or "L", the day, the label
    QTest::newRow("two highs an hour apart, a low between")
        << QList<Reading>{{1, "17:00", "5"}, {1, "18:00", "6.04"}, {1, "18:30", "5.9"}, {1, "19:00", "6.32"},
                          {1, "20:00", "6"}}
        << QStringList{"H 0 18:00\n6.04", "L 0 18:30\n5.9", "H 0 19:00\n6.32"};
    QTest::newRow("a high early in a quarter, another late in the same quarter")
        << QList<Reading>{{1, "00:00", "1"}, {1, "01:00", "3.05"}, {1, "02:00", "2"}, {1, "05:00", "0.5"},
                          {1, "05:30", "0.7"}}
        << QStringList{"H 0 01:00\n3.05", "L 0 05:00\n0.5"};
    QTest::newRow("plateau: its middle reading")
        << QList<Reading>{{1, "00:00", "1"}, {1, "01:00", "2"}, {1, "02:00", "2"}, {1, "03:00", "2"},
                          {1, "04:00", "1"}}
        << QStringList{"H 0 02:00\n2"};
    QTest::newRow("a low at midnight, across two days")
        << QList<Reading>{{1, "23:00", "1"}, {1, "23:30", "0.5"}, {2, "00:00", "0.2"}, {2, "00:30", "0.6"}}
        << QStringList{"L 1 00:00\n0.2"};
    QTest::newRow("ends are not turns") << QList<Reading>{{1, "00:00", "4"}, {1, "01:00", "3.5"}, {3, "23:30", "2"}}
                                        << QStringList{};
    QTest::newRow("a missing day breaks the sequence")
        << QList<Reading>{{1, "22:00", "1"}, {1, "23:00", "2"}, {3, "00:00", "1"}, {3, "01:00", "3"}}
        << QStringList{};
    QTest::newRow("readings out of order") << QList<Reading>{{1, "02:00", "1"}, {1, "00:00", "1"}, {1, "01:00", "2"}}
                                           << QStringList{"H 0 01:00\n2"};
  }
  void turnLabels() {
    QFETCH(QList<Reading>, readings);
    QFETCH(QStringList, texts);
    ArcGraph graph;
    QList<int> days{1, 2, 3};
    if (std::none_of(readings.begin(), readings.end(), [](const Reading &r) { return r.day == 2; }))
      days = {1, 3};
    graph.draw(tides(readings, days));
    QStringList got;
    for (const auto &l : graph.turnLabels())
      got << (l.high ? u"H " : u"L ") + QString::number(l.day) + u' ' + l.text;
    QCOMPARE(got, texts);
    // Each label is a text of the label style under its turn, clear of the one before.
    QList<platform::TextField *> fields;
    for (auto *o : graph.childByName(QStringLiteral("labels"))->children())
      if (o->name() == u"turnLabel")
        fields << qobject_cast<platform::TextField *>(o);
    QCOMPARE(fields.size(), texts.size());
    const QList<ArcGraph::TurnLabel> labels = graph.turnLabels();
    for (int i = 0; i < fields.size(); ++i) {
      const ArcGraph::TurnLabel &l = labels[i];
      QCOMPARE(fields[i]->text(), l.text);
      QCOMPARE(fields[i]->defaultTextFormat().size, 9.0);
      QCOMPARE(fields[i]->y(), ArcGraph::LABEL_Y);
      // Under its turn, unless moved aside by the label before it.
      const bool movedAside = i > 0 && near(fields[i]->x(), fields[i - 1]->x() + fields[i - 1]->width() + 2);
      if (!movedAside)
        QVERIFY2(near(fields[i]->x() + fields[i]->width() / 2, l.at.x()), qPrintable(where(l.at)));
      if (i > 0)
        QVERIFY(fields[i - 1]->x() + fields[i - 1]->width() < fields[i]->x());
    }
  }

  // The station on the graph and the unit under the scale; the "now" line at
  // the time of day on the first day, and none when the first day has no readings.
  void captionAndNow_data() {
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QList<int>>("days");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("nowShown");
    QTest::newRow("station in feet") << R"( station="San Diego, San Diego Bay" units="feet")" << QList<int>{1, 2, 3}
                                     << "San Diego, San Diego Bay"
                                     << "ft" << true;
    QTest::newRow("no station, no unit") << "" << QList<int>{1, 2, 3} << ""
                                         << "ft" << true;
    QTest::newRow("metres, no first day") << R"( station="Pier" units="meters")" << QList<int>{2, 3} << "Pier"
                                          << "m" << false;
  }
  void captionAndNow() {
    QFETCH(QString, attributes);
    QFETCH(QList<int>, days);
    QFETCH(QString, caption);
    QFETCH(QString, unit);
    QFETCH(bool, nowShown);
    QList<Reading> readings;
    for (int d : days)
      readings << Reading{d, "00:00", "1"} << Reading{d, "12:00", "2"};
    QDomDocument doc = tides(readings, days);
    QString xml = doc.toString(-1).replace(QStringLiteral("<tides>"), u"<tides" + attributes + u'>');
    QVERIFY(doc.setContent(xml));
    ArcGraph graph;
    graph.setNow(QTime(15, 30));
    graph.draw(doc);
    QCOMPARE(graph.caption(), caption);
    platform::DisplayObject *labels = graph.childByName(QStringLiteral("labels"));
    auto *unitText = labels->child<platform::TextField>(QStringLiteral("unit"));
    QVERIFY(unitText);
    QCOMPARE(unitText->text(), unit);
    // One unit under the scale, with or without a station's name.
    auto isUnit = [](const platform::DisplayObject *o) { return o->name() == u"unit"; };
    QCOMPARE(std::count_if(labels->children().begin(), labels->children().end(), isUnit), 1);
    QCOMPARE(graph.nowX().has_value(), nowShown);
    platform::DisplayObject *line = graph.childByName(QStringLiteral("grid"))->childByName(QStringLiteral("nowLine"));
    QCOMPARE(line != nullptr, nowShown);
    if (nowShown) {
      QVERIFY(near(*graph.nowX(), ArcGraph::mapReading(0, 15.5, 0).x()));
      QVERIFY(near(line->x(), *graph.nowX()));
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
    QTest::ignoreMessage(QtWarningMsg, "ArcGraph::drawData::day 1 has 2880 readings, one in 2 drawn");
    graph.draw(tides(readings));
    const QList<QPointF> dots = graph.points();
    QCOMPARE(dots.size(), PER_DAY / 2 + 1);
    QCOMPARE(graph.childByName(QStringLiteral("dots"))->numChildren(), PER_DAY / 2 + 1);
    QVERIFY(near(dots.first().x(), 30));
    QVERIFY2(dots[dots.size() - 2].x() > 213, qPrintable(where(dots[dots.size() - 2])));
    QStringList day1;
    for (const ArcGraph::TurnLabel &l : graph.turnLabels())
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

  // A document the service predicts from a station: every high and low of
  // the three days is labelled exactly once, at the minute and height the
  // predictor prints, except a turn at the very first or last reading.
  void predictedDocument_data() {
    QTest::addColumn<QString>("station");
    QTest::addColumn<QDate>("date");
    QTest::newRow("mixed, a low at 12:16, then the change to daylight saving") << "9410170" << QDate(2025, 3, 8);
    QTest::newRow("mixed, winter") << "9410170" << QDate(2025, 1, 1);
    QTest::newRow("diurnal") << "8729840" << QDate(2025, 1, 1);
    QTest::newRow("semidiurnal") << "8534720" << QDate(2020, 1, 1);
    QTest::newRow("San Diego, the demo's December") << "9410170" << QDate(2026, 12, 23);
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
    QStringList want;
    for (int day = 0; day < 3; ++day) {
      const QDate d = date.addDays(day);
      // The day's turns as the document and the command print them.
      const QDateTime from(d, QTime(0, 0), s->zone), to(d.addDays(1), QTime(0, 0), s->zone);
      for (const Predictor::Event &e : predictor->events(from.addSecs(-30), to.addSecs(-30))) {
        const QDateTime local = e.utc.addSecs(30).toTimeZone(s->zone);
        const int minute = local.time().hour() * 60 + local.time().minute();
        // No reading before the first or after the last shows these as turns.
        if ((day == 0 && minute == 0) || (day == 2 && minute > 23 * 60 + 30) || local.date() != d)
          continue;
        const double shown = std::round(e.heightFt * 100) / 100;
        want << QStringLiteral("%1 %2\n%3")
                    .arg(day)
                    .arg(local.time().toString(QStringLiteral("HH:mm")))
                    .arg(QString::number(shown, 'g', QLocale::FloatingPointShortest));
      }
    }
    QStringList got;
    for (const auto &l : graph.turnLabels())
      got << QString::number(l.day) + u' ' + l.text;
    QCOMPARE(got, want);
    QVERIFY(want.size() >= 4);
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
    for (const auto &l : graph.turnLabels())
      got << l.text;
    for (const auto &l : expected.turnLabels())
      want << l.text;
    QCOMPARE(got, want);
    QCOMPARE(graph.childByName(QStringLiteral("dots"))->numChildren(), int(good.size()));
  }
};

FISHCHART_TEST_MAIN(TideGraphTest)
#include "tst_tidegraph.moc"

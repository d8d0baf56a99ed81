/*
 * Builds a three-day tide document, fills a catch's tide conditions from it for one moment, and
 * compares height, trend, next turn and minutes with the expected texts. Rows that expect a next
 * turn go through a second check: ArcGraph draws the same document, and its first turn label after
 * that moment must give the same minutes and the same high or low. A change in how one of the two
 * finds turns therefore shows up here.
 */
#include "TestSupport.h"

#include "catchlog/TideConditions.h"
#include "reports/ArcGraph.h"

#include <QDomDocument>
#include <QTest>

using catchlog::ConditionId;

namespace {
// The three days are 30 December, 31 December and 1 January, so the rows cross the end of a year
// and day offsets must come from date arithmetic.
const QDate TODAY(2026, 12, 30);

// A low at 03:00, a high at 09:00 of 5 ft, a low at 15:00 and a high at
// 21:00 every day, read every hour; without "skip", day 2 is left out.
QDomDocument tides(const QString &units, bool skip) {
  QDomDocument doc;
  QDomElement root = doc.createElement(QStringLiteral("tides"));
  root.setAttribute(QStringLiteral("station"), QStringLiteral("Harbor"));
  // Empty units leave the attribute out altogether; the "between readings" row does this and still
  // expects a height in feet.
  if (!units.isEmpty())
    root.setAttribute(QStringLiteral("units"), units);
  doc.appendChild(root);
  for (int d = 1; d <= 3; ++d) {
    QDomElement day = doc.createElement(u"date" + QString::number(d));
    day.setAttribute(QStringLiteral("label"), QStringLiteral("Day %1").arg(d));
    // The day is appended before the skip test, so a skipped day 2 stays as an element without
    // readings and day 3 keeps its place.
    root.appendChild(day);
    if (skip && d == 2)
      continue;
    for (int h = 0; h < 24; ++h) {
      QDomElement t = doc.createElement(QStringLiteral("time"));
      // 2.5 - 2.5 cos: lows at 3 and 15, highs at 9 and 21.
      const double v = 2.5 - 2.5 * std::cos((h - 3) * M_PI / 6);
      t.setAttribute(QStringLiteral("value"), QString::number(v, 'f', 3));
      t.appendChild(doc.createTextNode(QStringLiteral("%1:00").arg(h, 2, 10, QChar(u'0'))));
      day.appendChild(t);
    }
  }
  return doc;
}
} // namespace

// The tide of a catch against the graph's own reading of the same document:
// the next turn is the graph's first label after the catch's time.
class TideConditionsTest : public QObject {
  Q_OBJECT
private slots:
  void tideIsTheGraphs_data();
  void tideIsTheGraphs();
};

void TideConditionsTest::tideIsTheGraphs_data() {
  QTest::addColumn<QString>("units");
  QTest::addColumn<bool>("skip");
  QTest::addColumn<bool>("document");
  QTest::addColumn<QString>("local");
  QTest::addColumn<QString>("height");
  QTest::addColumn<QString>("trend");
  QTest::addColumn<QString>("next");
  QTest::addColumn<QString>("minutes");
  QTest::newRow("rising at 06:00") << "feet" << false << true << "2026-12-30T06:00:00"
                                   << "2.50"
                                   << "rising"
                                   << "high"
                                   << "180";
  // 10:30 lies halfway between the readings 4.665 and 3.750, which gives 4.2075, written 4.21. The
  // cosine itself would be 4.27 there, so the row holds the height to linear interpolation.
  QTest::newRow("between readings") << "" << false << true << "2026-12-30T10:30:00"
                                    << "4.21"
                                    << "falling"
                                    << "low"
                                    << "270";
  // A turn at the catch's own time is not the next one: the answer is the low at 03:00, six hours
  // on.
  QTest::newRow("at a high") << "feet" << false << true << "2026-12-31T21:00:00"
                             << "5.00"
                             << "falling"
                             << "low"
                             << "360";
  QTest::newRow("metres in feet") << "meters" << false << true << "2026-12-30T06:00:00"
                                  << "8.20"
                                  << "rising"
                                  << "high"
                                  << "180";
  QTest::newRow("after the last turn") << "feet" << false << true << "2027-01-01T22:30:00"
                                       << "4.21"
                                       << "falling" << QString() << QString();
  QTest::newRow("a day the document lacks")
      << "feet" << true << true << "2026-12-31T06:00:00" << QString() << QString() << QString() << QString();
  // The tide still falls when day 1 ends and day 2 has no readings, so the height is known but no
  // next turn is.
  QTest::newRow("before the lacking day") << "feet" << true << true << "2026-12-30T22:00:00"
                                          << "4.67"
                                          << "falling" << QString() << QString();
  QTest::newRow("past the three days") << "feet" << false << true << "2027-01-02T06:00:00" << QString() << QString()
                                       << QString() << QString();
  QTest::newRow("no tide document") << "feet" << false << false << "2026-12-30T06:00:00" << QString() << QString()
                                    << QString() << QString();
}

void TideConditionsTest::tideIsTheGraphs() {
  QFETCH(QString, units);
  QFETCH(bool, skip);
  QFETCH(bool, document);
  QFETCH(QString, local);
  QFETCH(QString, height);
  QFETCH(QString, trend);
  QFETCH(QString, next);
  QFETCH(QString, minutes);
  const QDomDocument doc = document ? tides(units, skip) : QDomDocument();
  const QDateTime at = QDateTime::fromString(local, Qt::ISODate);
  catchlog::Catch c;
  tideconditions::fill(c, doc.documentElement(), TODAY, at);
  QCOMPARE(c.condition(ConditionId::TideHeight).value, height);
  QCOMPARE(c.condition(ConditionId::TideTrend).value, trend);
  QCOMPARE(c.condition(ConditionId::TideNext).value, next);
  QCOMPARE(c.condition(ConditionId::TideNextMinutes).value, minutes);
  if (!height.isEmpty())
    QVERIFY(c.condition(ConditionId::TideHeight).source.startsWith(u"tide document, Harbor"));
  if (!document)
    QCOMPARE(c.condition(ConditionId::TideHeight).source, QStringLiteral("no tide document"));
  if (next.isEmpty())
    return;

  ArcGraph graph;
  graph.draw(doc);
  // Hours since midnight of TODAY, the scale the labels are put on below: 21:00 on the second day
  // is 24 + 21 = 45, and the low at 03:00 on the third is 51.
  const double t = TODAY.daysTo(at.date()) * 24 + at.time().hour() + at.time().minute() / 60.0;
  std::optional<ArcGraph::TurnLabel> first;
  for (const ArcGraph::TurnLabel &l : graph.turnLabels()) {
    const QStringList hm = l.text.section(u'\n', 0, 0).split(u':');
    const double lt = l.day * 24 + hm[0].toInt() + hm[1].toInt() / 60.0;
    if (lt > t) {
      first = l;
      QCOMPARE(qRound((lt - t) * 60), minutes.toInt());
      break;
    }
  }
  // Fails when the graph has no label after the catch's time, which the loop alone would pass over
  // in silence.
  QVERIFY(first);
  QCOMPARE(first->high ? QStringLiteral("high") : QStringLiteral("low"), next);
}

FISHCHART_TEST_MAIN(TideConditionsTest)
#include "tst_tideconditions.moc"

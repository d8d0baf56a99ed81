/*
 * Checks the sun and moon conditions filled into a catch twice: against the values written in the
 * data rows, and against what the sun and moon panel shows for the same XML section. section()
 * builds that XML, skyconditions::fill() reads it for a given local time, and a SunMoon panel is
 * then updated from it. An empty expected value stands for a condition that must stay unknown, and
 * the panel is not compared for it.
 */
#include "TestSupport.h"

#include "catchlog/SkyConditions.h"
#include "reports/SunMoon.h"

#include "platform/TextField.h"

#include <QDomDocument>
#include <QTest>

using catchlog::ConditionId;

namespace {
// Ends in the text of the section's date field, so it must change together with the date in
// section().
const QString SOURCE = QStringLiteral("sun and moon of Wednesday, December 30, 2026");

// The element is appended to the caller's document as its root, so each call needs an empty
// document.
QDomElement section(QDomDocument &doc, const QString &sunrise, const QString &current) {
  QDomElement s = doc.createElement(QStringLiteral("sunmoon"));
  doc.appendChild(s);
  const QList<std::pair<QString, QString>> fields = {
      {QStringLiteral("date"), QStringLiteral("Wednesday, December 30, 2026")},
      {QStringLiteral("sunrise"), sunrise},
      {QStringLiteral("sunset"), QStringLiteral("4:51 PM PST")},
      {QStringLiteral("label1"), QStringLiteral("Waning")},
      {QStringLiteral("label2"), QStringLiteral("71% illuminated")},
      {QStringLiteral("beforepercent"), QStringLiteral("78.2")},
      {QStringLiteral("currentpercent"), current}};
  for (const auto &[name, value] : fields) {
    // A null value leaves the element out altogether; an empty but non-null one would still create
    // it.
    if (value.isNull())
      continue;
    QDomElement e = doc.createElement(name);
    e.appendChild(doc.createTextNode(value));
    s.appendChild(e);
  }
  return s;
}
} // namespace

// The sun and moon of a catch against the panel's own reading of the same
// section: where a value is known it is the panel's.
class SkyConditionsTest : public QObject {
  Q_OBJECT
private slots:
  void conditionsAreThePanels_data();
  void conditionsAreThePanels();
};

// The minutes are signed: negative before the event, positive after it. The event is the nearer of
// sunrise and sunset.
void SkyConditionsTest::conditionsAreThePanels_data() {
  QTest::addColumn<QString>("sunrise");
  QTest::addColumn<QString>("current");
  QTest::addColumn<QString>("local");
  QTest::addColumn<QString>("phase");
  QTest::addColumn<QString>("illumination");
  QTest::addColumn<QString>("event");
  QTest::addColumn<QString>("minutes");
  const QString rise = QStringLiteral("6:52 AM PST");
  // 07:30 is 38 minutes after 6:52. The percentage 71.5 is expected as 71, not 72.
  QTest::newRow("after sunrise") << rise << "71.5"
                                 << "2026-12-30T07:30:00"
                                 << "Waning gibbous"
                                 << "71"
                                 << "sunrise"
                                 << "38";
  // 16:20 is 31 minutes before 4:51 PM but 568 after sunrise, so sunset is the nearer.
  QTest::newRow("before sunset") << rise << "71.5"
                                 << "2026-12-30T16:20:00"
                                 << "Waning gibbous"
                                 << "71"
                                 << "sunset"
                                 << "-31";
  // 00:10 is 402 minutes before sunrise and 1001 before sunset. The sunset of the evening before
  // plays no part.
  QTest::newRow("before dawn") << rise << "71.5"
                               << "2026-12-30T00:10:00"
                               << "Waning gibbous"
                               << "71"
                               << "sunrise"
                               << "-402";
  // The section is for the 30th and the catch is from the 31st, so nothing of it may be used.
  QTest::newRow("another day") << rise << "71.5"
                               << "2026-12-31T07:30:00" << QString() << QString() << QString() << QString();
  // The panel shows a new moon for a missing percentage; the catch does not guess.
  QTest::newRow("no percentage") << rise << QString() << "2026-12-30T07:30:00" << QString() << QString() << "sunrise"
                                 << "38";
  // With no readable sunrise, sunset is what remains, though far off: from 07:30 to 16:51 is 561
  // minutes. The moon's values don't suffer from it.
  QTest::newRow("sunrise unreadable") << "dawn"
                                      << "71.5"
                                      << "2026-12-30T07:30:00"
                                      << "Waning gibbous"
                                      << "71"
                                      << "sunset"
                                      << "-561";
}

void SkyConditionsTest::conditionsAreThePanels() {
  QFETCH(QString, sunrise);
  QFETCH(QString, current);
  QFETCH(QString, local);
  QFETCH(QString, phase);
  QFETCH(QString, illumination);
  QFETCH(QString, event);
  QFETCH(QString, minutes);
  QDomDocument doc;
  const QDomElement s = section(doc, sunrise, current);
  catchlog::Catch c;
  // A leftover from an earlier fill. In the rows that expect no phase, fill() must clear it, value
  // and source alike.
  c.condition(ConditionId::MoonPhase) = {QStringLiteral("Full moon"), QStringLiteral("stale")};
  // The text has no offset, so it is read as local time, matching the section's clock times.
  skyconditions::fill(c, s, QDateTime::fromString(local, Qt::ISODate));
  const QList<std::pair<ConditionId, QString>> expected = {{ConditionId::MoonPhase, phase},
                                                           {ConditionId::MoonIllumination, illumination},
                                                           {ConditionId::SunEvent, event},
                                                           {ConditionId::SunMinutes, minutes}};
  for (const auto &[id, value] : expected) {
    QCOMPARE(c.condition(id).value, value);
    // An unknown condition must have no source either.
    QCOMPARE(c.condition(id).source, value.isEmpty() ? QString() : SOURCE);
  }
  QString reason;
  // Set after fill(), which gets its moment as an argument. They complete the catch so that
  // validate() can judge the filled conditions.
  c.id = QStringLiteral("a");
  c.species = QStringLiteral("Bass");
  c.time = QDateTime::currentDateTimeUtc();
  QVERIFY2(catchlog::validate(c, &reason), qPrintable(reason));

  testing::StageFixture f;
  auto *panel = new SunMoon;
  f.root()->addChild(panel);
  panel->update(s);
  // Skipped when unknown, because the panel may still show a phase where the catch has none.
  if (!phase.isEmpty())
    QCOMPARE(panel->child<platform::TextField>(QStringLiteral("txtPhases"))->text(), phase);
  // The catch keeps the bare number; the wording is the panel's.
  if (!illumination.isEmpty())
    QCOMPARE(panel->child<platform::TextField>(QStringLiteral("txtPercent"))->text(), illumination + u"% illuminated");
}

FISHCHART_TEST_MAIN(SkyConditionsTest)
#include "tst_skyconditions.moc"

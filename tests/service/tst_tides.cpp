// The tide predictor: its year terms against the harmonics database's own
// tables, its highs and lows against a published table, the day splits, the
// change to and from daylight saving, and the station files it refuses.

#include "FailOnWarning.h"

#include <fishchart/tides/Constituent.h>
#include <fishchart/tides/Predictor.h>
#include <fishchart/tides/RegionTides.h>
#include <fishchart/tides/StationFiles.h>
#include <fishchart/tides/TideDocument.h>
#include <fishchart/tides/TidesCommand.h>
#include <fishchart/tides/YearTerms.h>

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cmath>

using namespace fishchart::tides;

namespace {

const QString SAN_DIEGO = QStringLiteral("9410170"); // mixed semidiurnal
const QString PENSACOLA = QStringLiteral("8729840"); // diurnal
const QString ATLANTIC_CITY = QStringLiteral("8534720");

Station databaseStation(const QString &id) {
  QString error;
  const std::optional<Station> s = StationFiles::fromDatabase(StationFiles::defaultDatabase(), id, &error);
  if (!s)
    qFatal("%s", qPrintable(error));
  return *s;
}

Predictor predictorOf(const Station &s) {
  QString error;
  std::optional<Predictor> p = Predictor::make(s, &error);
  if (!p)
    qFatal("%s", qPrintable(error));
  return *p;
}

struct Run {
  int status;
  QString out, err;
};

Run command(const QStringList &args) {
  Run r;
  QTextStream out(&r.out), err(&r.err);
  r.status = runTidesCommand(args, out, err);
  return r;
}

bool writeText(const QString &path, const QByteArray &text) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// The station's constants in the station-file form, amplitudes in metres.
QByteArray harconOf(const Station &s, const QStringList &leaveOut) {
  QByteArray json = R"({"units":"meters","HarmonicConstituents":[)";
  int n = 0;
  for (const Station::Term &t : s.terms) {
    if (leaveOut.contains(t.name))
      continue;
    ++n;
    json += QStringLiteral(R"(%1{"number":%2,"name":"%3","amplitude":%4,"phase_GMT":%5,"speed":0})")
                .arg(n > 1 ? QStringLiteral(",") : QString())
                .arg(n)
                .arg(t.name)
                .arg(t.amplitudeFt * 0.3048, 0, 'g', 12)
                .arg(t.phaseDeg, 0, 'g', 12)
                .toUtf8();
  }
  return json + "]}";
}

QByteArray datumsOf(const Station &s) {
  // Datums above an arbitrary station zero, in metres, as the files give them.
  return QStringLiteral(R"({"units":"meters","datums":[{"name":"MHHW","value":3.1},{"name":"MSL","value":%1},)"
                        R"({"name":"MLLW","value":1.2}]})")
      .arg(1.2 + s.meanFt * 0.3048, 0, 'g', 12)
      .toUtf8();
}

} // namespace

class TstTides : public QObject {
  Q_OBJECT
private slots:
  void yearTermsMatchTheDatabaseTables_data();
  void yearTermsMatchTheDatabaseTables();
  void everyDatabaseConstituentWeKnowHasItsTabledSpeed();
  void highsAndLowsMatchAPublishedTable();
  void eventsAreTurnsOfTheCurveAndAlternate_data();
  void eventsAreTurnsOfTheCurveAndAlternate();
  void daysSplitWithoutLosingOrDoublingAnEvent_data();
  void daysSplitWithoutLosingOrDoublingAnEvent();
  void localTimesFollowDaylightSaving_data();
  void localTimesFollowDaylightSaving();
  void stationFilesGiveTheDatabasePrediction();
  void aStationMissingAConstituentPredictsWithoutIt();
  void malformedHarmonicsAreRefusedClearly_data();
  void malformedHarmonicsAreRefusedClearly();
  void theTideDocumentHoldsThreeDaysAndTheTurns();
  void aRegionNamingABadStationKeepsItsDocument();
};

void TstTides::yearTermsMatchTheDatabaseTables_data() {
  QTest::addColumn<QString>("constituent");
  QTest::addColumn<int>("year");
  const char *const names[] = {"M2",   "S2",  "N2",  "K1", "O1",  "K2",   "P1", "Q1", "2N2", "NU2",
                               "MU2",  "L2",  "T2",  "J1", "OO1", "RHO1", "M3", "M4", "M6",  "MK3",
                               "2MK3", "MN4", "MS4", "MF", "MM",  "MSF",  "SA", "SSA"};
  // Years across a whole nodal cycle and beyond, both centuries.
  for (const char *name : names)
    for (int year : {1983, 1990, 1997, 2001, 2006, 2013, 2019, 2024, 2027, 2035})
      QTest::addRow("%s %d", name, year) << QString::fromLatin1(name) << year;
}

void TstTides::yearTermsMatchTheDatabaseTables() {
  QFETCH(QString, constituent);
  QFETCH(int, year);
  double tableV = 0, tableF = 0, tableSpeed = 0;
  QString error;
  QVERIFY2(StationFiles::databaseYearTerms(StationFiles::defaultDatabase(), constituent, year, &tableV, &tableF,
                                           &tableSpeed, &error),
           qPrintable(error));
  const Constituent *c = Constituent::find(constituent);
  QVERIFY(c);
  const YearTerms ours = YearTerms::of(*c, year);
  // A fifth of a degree is under a minute of any semidiurnal or diurnal tide.
  const double dv = std::remainder(ours.v0u - tableV, 360.0);
  QVERIFY2(std::abs(dv) < 0.2, qPrintable(QStringLiteral("V0+u %1, table %2").arg(ours.v0u).arg(tableV)));
  QVERIFY2(std::abs(ours.f - tableF) < 0.0005, qPrintable(QStringLiteral("f %1, table %2").arg(ours.f).arg(tableF)));
}

void TstTides::everyDatabaseConstituentWeKnowHasItsTabledSpeed() {
  // The speeds follow from the arguments' multiples; a wrong multiple shows here at once.
  for (const Constituent *c : Constituent::all()) {
    double v = 0, f = 0, speed = 0;
    QString error;
    QVERIFY2(StationFiles::databaseYearTerms(StationFiles::defaultDatabase(), c->name(), 2020, &v, &f, &speed, &error),
             qPrintable(error));
    // Over a year (8784 h) 1e-6 degree an hour moves a phase by a hundredth of a degree.
    QVERIFY2(
        std::abs(c->speed() - speed) < 1e-6,
        qPrintable(QStringLiteral("%1: %2, table %3").arg(c->name()).arg(c->speed(), 0, 'f', 7).arg(speed, 0, 'f', 7)));
  }
}

void TstTides::highsAndLowsMatchAPublishedTable() {
  // NOAA/NOS/CO-OPS annual tide predictions 2020 for Swain Channel, NJ (station
  // 8535805), a subordinate station of Atlantic City (8534720): highs x1.09 and
  // 55 minutes later, lows x1.06 and 40 minutes later. Time zone GMT, datum
  // MLLW, feet. As quoted (header and first six rows) in the TerrapinTracker
  // project's notes on its tide table ("Tides" directory).
  // The official method applies those offsets to the reference station's
  // highs and lows, so ours for Atlantic City, offset the same way, must meet
  // the table. The ratios amplify our height error and the table's rounding,
  // and our constants are the free database's, not the 2020 ones: 0.05 ft.
  struct Row {
    const char *gmt;
    double feet;
    bool high;
  };
  const Row published[] = {{"2020-01-01T05:20:00Z", 3.35, true}, {"2020-01-01T11:02:00Z", 0.71, false},
                           {"2020-01-01T17:29:00Z", 4.01, true}, {"2020-01-01T23:46:00Z", 0.36, false},
                           {"2020-01-02T06:12:00Z", 3.35, true}, {"2020-01-02T11:57:00Z", 0.86, false}};
  const Predictor p = predictorOf(databaseStation(ATLANTIC_CITY));
  // The reference station's turns that give those six: from the year's start to noon of the 2nd.
  const QDateTime from(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc());
  const std::vector<Predictor::Event> ours = p.events(from, from.addSecs(36 * 3600));
  QCOMPARE(ours.size(), std::size(published));
  for (size_t i = 0; i < ours.size(); ++i) {
    const Row &row = published[i];
    const Predictor::Event &e = ours[i];
    QCOMPARE(e.high, row.high);
    const QDateTime official = QDateTime::fromString(QString::fromLatin1(row.gmt), Qt::ISODate);
    const QDateTime subordinate = e.utc.addSecs(row.high ? 55 * 60 : 40 * 60);
    const double feet = e.heightFt * (row.high ? 1.09 : 1.06);
    const QString what = QStringLiteral("%1: ours %2 %3 ft")
                             .arg(QString::fromLatin1(row.gmt), subordinate.toString(Qt::ISODate))
                             .arg(feet, 0, 'f', 3);
    QVERIFY2(std::abs(subordinate.secsTo(official)) <= 2 * 60 + 30, qPrintable(what));
    QVERIFY2(std::abs(feet - row.feet) <= 0.05, qPrintable(what));
  }
}

void TstTides::eventsAreTurnsOfTheCurveAndAlternate_data() {
  QTest::addColumn<QString>("station");
  QTest::addColumn<QDate>("from");
  QTest::addColumn<int>("days");
  QTest::addColumn<double>("longestGapHours");
  QTest::newRow("mixed semidiurnal, winter") << SAN_DIEGO << QDate(2025, 1, 1) << 30 << 14.0;
  QTest::newRow("mixed semidiurnal, summer") << SAN_DIEGO << QDate(2026, 7, 1) << 30 << 14.0;
  // The diurnal tide goes near still for hours at the neap, with small turns on the way.
  QTest::newRow("diurnal") << PENSACOLA << QDate(2025, 1, 1) << 30 << 26.0;
}

void TstTides::eventsAreTurnsOfTheCurveAndAlternate() {
  QFETCH(QString, station);
  QFETCH(QDate, from);
  QFETCH(int, days);
  QFETCH(double, longestGapHours);
  const Station s = databaseStation(station);
  const Predictor p = predictorOf(s);
  const QDateTime start(from, QTime(0, 0), s.zone);
  const std::vector<Predictor::Event> events = p.events(start, start.addDays(days));
  QVERIFY(events.size() >= size_t(days));
  for (size_t i = 0; i < events.size(); ++i) {
    const Predictor::Event &e = events[i];
    QVERIFY(std::abs(p.heightFt(e.utc) - e.heightFt) < 1e-9);
    // A high stands above the curve a few minutes either side, a low below it.
    for (int minutes : {-5, 5}) {
      const double beside = p.heightFt(e.utc.addSecs(minutes * 60));
      QVERIFY2(e.high ? beside < e.heightFt : beside > e.heightFt, qPrintable(e.utc.toString(Qt::ISODate)));
    }
    if (i == 0)
      continue;
    QVERIFY2(events[i - 1].high != e.high, qPrintable(e.utc.toString(Qt::ISODate)));
    const double gap = events[i - 1].utc.secsTo(e.utc) / 3600.0;
    QVERIFY2(gap > 0 && gap < longestGapHours, qPrintable(e.utc.toString(Qt::ISODate)));
  }
}

void TstTides::daysSplitWithoutLosingOrDoublingAnEvent_data() {
  QTest::addColumn<QString>("station");
  QTest::addColumn<QDate>("from");
  QTest::addColumn<int>("days");
  QTest::newRow("a month with days of three events") << SAN_DIEGO << QDate(2025, 1, 1) << 31;
  QTest::newRow("across the change to daylight saving") << SAN_DIEGO << QDate(2025, 3, 7) << 4;
  QTest::newRow("across the change back") << SAN_DIEGO << QDate(2025, 10, 31) << 4;
  QTest::newRow("across the year's end") << PENSACOLA << QDate(2025, 12, 30) << 4;
  // A low at 23:59:53 on 13 June 2025 (by this predictor), printed as 00:00 of the 14th.
  QTest::newRow("a turn that rounds to midnight") << PENSACOLA << QDate(2025, 6, 12) << 4;
}

void TstTides::daysSplitWithoutLosingOrDoublingAnEvent() {
  QFETCH(QString, station);
  QFETCH(QDate, from);
  QFETCH(int, days);
  const QStringList base{QStringLiteral("--station"), station, QStringLiteral("--date")};
  const Run whole =
      command(base + QStringList{from.toString(Qt::ISODate), QStringLiteral("--days"), QString::number(days)});
  QCOMPARE(whole.status, 0);
  QString joined;
  int threeEventDays = 0;
  for (int d = 0; d < days; ++d) {
    const QString date = from.addDays(d).toString(Qt::ISODate);
    const Run one = command(base + QStringList{date, QStringLiteral("--days"), QStringLiteral("1")});
    QCOMPARE(one.status, 0);
    const QStringList lines = one.out.split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines)
      QVERIFY2(line.startsWith(date + u' '), qPrintable(line));
    threeEventDays += lines.size() == 3;
    joined += one.out;
  }
  QCOMPARE(joined, whole.out);
  if (QByteArray(QTest::currentDataTag()).startsWith("a month"))
    QVERIFY(threeEventDays > 0);
}

void TstTides::localTimesFollowDaylightSaving_data() {
  QTest::addColumn<QDate>("date");
  QTest::addColumn<int>("hoursInDay");
  QTest::newRow("spring forward") << QDate(2025, 3, 9) << 23;
  QTest::newRow("fall back") << QDate(2025, 11, 2) << 25;
  QTest::newRow("an ordinary day") << QDate(2025, 6, 15) << 24;
}

void TstTides::localTimesFollowDaylightSaving() {
  QFETCH(QDate, date);
  QFETCH(int, hoursInDay);
  const Station s = databaseStation(SAN_DIEGO);
  QCOMPARE(s.zone.id(), QByteArray("America/Los_Angeles"));
  const Predictor p = predictorOf(s);
  const QDateTime from(date, QTime(0, 0), s.zone), to(date.addDays(1), QTime(0, 0), s.zone);
  QCOMPARE(from.secsTo(to), hoursInDay * 3600);
  const std::vector<Predictor::Event> events = p.events(from, to);
  const Run run = command({QStringLiteral("--station"), SAN_DIEGO, QStringLiteral("--date"), date.toString(Qt::ISODate),
                           QStringLiteral("--days"), QStringLiteral("1")});
  QCOMPARE(run.status, 0);
  const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
  QCOMPARE(lines.size(), qsizetype(events.size()));
  for (size_t i = 0; i < events.size(); ++i) {
    // The printed clock time is the event's moment in the zone's time of that moment.
    const QDateTime local = events[i].utc.toTimeZone(s.zone);
    const int offset = s.zone.offsetFromUtc(events[i].utc);
    const QDateTime clock = QDateTime::fromString(lines[i].left(16), QStringLiteral("yyyy-MM-dd HH:mm"));
    const QDateTime asUtc(clock.date(), clock.time(), QTimeZone::utc());
    QVERIFY2(std::abs(asUtc.addSecs(-offset).secsTo(events[i].utc)) <= 30, qPrintable(lines[i]));
    QCOMPARE(lines[i].left(10), local.addSecs(30).date().toString(Qt::ISODate));
    const QString feet = lines[i].section(u' ', 2, 2);
    QVERIFY2(feet.startsWith(u'+') || feet.startsWith(u'-'), qPrintable(lines[i]));
    QCOMPARE(feet.toDouble(), std::round(events[i].heightFt * 100) / 100);
    QCOMPARE(lines[i].section(u' ', 3), QString(events[i].high ? u'H' : u'L'));
  }
}

void TstTides::stationFilesGiveTheDatabasePrediction() {
  // The same constants written as station files (metres, datums above a
  // station zero) predict what the database does.
  const Station sd = databaseStation(SAN_DIEGO);
  QTemporaryDir dir;
  QVERIFY(writeText(dir.filePath(QStringLiteral("harcon.json")), harconOf(sd, {})));
  QVERIFY(writeText(dir.filePath(QStringLiteral("datums.json")), datumsOf(sd)));
  QString error;
  const std::optional<Station> files =
      StationFiles::fromStationFiles(dir.filePath(QStringLiteral("harcon.json")), SAN_DIEGO, sd.zone, &error);
  QVERIFY2(files, qPrintable(error));
  const Predictor a = predictorOf(sd), b = predictorOf(*files);
  const QDateTime t0(QDate(2025, 8, 1), QTime(0, 0), QTimeZone::utc());
  for (int h = 0; h < 72; h += 5)
    QVERIFY(std::abs(a.heightFt(t0.addSecs(h * 3600)) - b.heightFt(t0.addSecs(h * 3600))) < 1e-4);
  const QStringList args{QStringLiteral("--station"), SAN_DIEGO,
                         QStringLiteral("--date"),    QStringLiteral("2025-08-01"),
                         QStringLiteral("--days"),    QStringLiteral("3")};
  const Run fromDatabase = command(args);
  const Run fromFiles =
      command(args + QStringList{QStringLiteral("--harmonics"), dir.filePath(QStringLiteral("harcon.json"))});
  QCOMPARE(fromFiles.status, 0);
  QVERIFY(!fromFiles.out.isEmpty());
  QCOMPARE(fromFiles.out, fromDatabase.out);

  // A region naming the station by its files: the zone and the name come from the database.
  QVERIFY(writeText(dir.filePath(QString::fromLatin1(REGION_STATION_FILE)),
                    "station=" + SAN_DIEGO.toUtf8() + "\nharmonics=harcon.json\n"));
  QCOMPARE(writeRegionTides(dir.path(), QDate(2025, 8, 1), &error), RegionTides::Written);
  QFile written(dir.filePath(QStringLiteral("tidedata.xml")));
  QVERIFY(written.open(QIODevice::ReadOnly));
  QDomDocument doc;
  QVERIFY(doc.setContent(written.readAll()));
  QCOMPARE(doc.documentElement().attribute(QStringLiteral("station")), sd.name);
  const QString firstTurn = fromDatabase.out.section(u'\n', 0, 0).mid(11, 5);
  bool found = false;
  for (QDomElement t = doc.documentElement().firstChildElement(QStringLiteral("date1")).firstChildElement();
       !t.isNull(); t = t.nextSiblingElement())
    found = found || t.text() == firstTurn;
  QVERIFY2(found, qPrintable(firstTurn)); // at the station's local minute, so in its zone
}

void TstTides::aStationMissingAConstituentPredictsWithoutIt() {
  // Station files list only the constituents analysed there; K2 left out of
  // San Diego's changes the curve by its own term and no more.
  Station sd = databaseStation(SAN_DIEGO);
  QTemporaryDir dir;
  QVERIFY(writeText(dir.filePath(QStringLiteral("harcon.json")), harconOf(sd, {QStringLiteral("K2")})));
  QVERIFY(writeText(dir.filePath(QStringLiteral("datums.json")), datumsOf(sd)));
  QString error;
  const std::optional<Station> files =
      StationFiles::fromStationFiles(dir.filePath(QStringLiteral("harcon.json")), SAN_DIEGO, sd.zone, &error);
  QVERIFY2(files, qPrintable(error));
  const Predictor without = predictorOf(*files), with = predictorOf(sd);
  std::erase_if(sd.terms, [](const Station::Term &t) { return t.name == u"K2"; });
  const Predictor reference = predictorOf(sd);
  const QDateTime t0(QDate(2025, 8, 1), QTime(0, 0), QTimeZone::utc());
  double largest = 0;
  for (int m = 0; m < 3 * 24 * 60; m += 37) {
    const QDateTime t = t0.addSecs(m * 60);
    QVERIFY(std::abs(without.heightFt(t) - reference.heightFt(t)) < 1e-4);
    largest = std::max(largest, std::abs(with.heightFt(t) - without.heightFt(t)));
  }
  const double k2 = 0.22 * YearTerms::of(*Constituent::find(QStringLiteral("K2")), 2025).f; // San Diego's K2, feet
  QVERIFY(largest > 0.5 * k2 && largest <= k2 + 1e-4);
}

void TstTides::malformedHarmonicsAreRefusedClearly_data() {
  QTest::addColumn<QByteArray>("harcon");
  QTest::addColumn<QByteArray>("datums");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("why");
  const QByteArray goodDatums = R"({"units":"feet","datums":[{"name":"MSL","value":5},{"name":"MLLW","value":2}]})";
  const QByteArray goodHarcon =
      R"({"units":"feet","HarmonicConstituents":[{"number":1,"name":"M2","amplitude":1.7,"phase_GMT":150}]})";
  QTest::newRow("cut short") << QByteArray(R"({"units":"feet","HarmonicConstituents":[{"name":"M2",)") << goodDatums
                             << "harcon.json"
                             << "is not a JSON object";
  QTest::newRow("no constituents") << QByteArray(R"({"units":"feet"})") << goodDatums << "harcon.json"
                                   << "holds no HarmonicConstituents";
  QTest::newRow("amplitude as text")
      << QByteArray(
             R"({"units":"feet","HarmonicConstituents":[{"number":4,"name":"M2","amplitude":"1.7","phase_GMT":150}]})")
      << goodDatums << "harcon.json"
      << "constituent 4 lacks a name, amplitude or phase_GMT";
  QTest::newRow("unknown constituent")
      << QByteArray(
             R"({"units":"feet","HarmonicConstituents":[{"number":1,"name":"X9","amplitude":0.2,"phase_GMT":10}]})")
      << goodDatums << "harcon.json"
      << "does not know: X9";
  QTest::newRow("unknown units") << QByteArray(goodHarcon).replace("feet", "fathoms") << goodDatums << "harcon.json"
                                 << "units must be feet or meters";
  QTest::newRow("no MLLW") << goodHarcon << QByteArray(R"({"units":"feet","datums":[{"name":"MSL","value":5}]})")
                           << "harcon.json"
                           << "lacks MSL or MLLW";
  QTest::newRow("no datums file") << goodHarcon << QByteArray() << "harcon.json"
                                  << "cannot read";
  QTest::newRow("not a database") << QByteArray("[HEADER]\nthis is not a harmonics file\n") << goodDatums
                                  << "station.tcd"
                                  << "is not a harmonics database";
  QFile database(StationFiles::defaultDatabase());
  QVERIFY(database.open(QIODevice::ReadOnly));
  QTest::newRow("a database cut short") << database.read(20000) << goodDatums << "station.tcd"
                                        << "no reference station 9999999";
}

void TstTides::malformedHarmonicsAreRefusedClearly() {
  QFETCH(QByteArray, harcon);
  QFETCH(QByteArray, datums);
  QFETCH(QString, name);
  QFETCH(QString, why);
  QTemporaryDir dir;
  QVERIFY(writeText(dir.filePath(name), harcon));
  if (!datums.isEmpty())
    QVERIFY(writeText(dir.filePath(QStringLiteral("datums.json")), datums));
  const Run run =
      command({QStringLiteral("--station"), QStringLiteral("9999999"), QStringLiteral("--harmonics"),
               dir.filePath(name), QStringLiteral("--zone"), QStringLiteral("America/New_York"),
               QStringLiteral("--date"), QStringLiteral("2025-06-01"), QStringLiteral("--days"), QStringLiteral("1")});
  QCOMPARE(run.status, 1);
  QVERIFY(run.out.isEmpty());
  QVERIFY2(run.err.contains(why), qPrintable(run.err));

  // A region naming that station keeps no half-made document: none is written.
  QVERIFY(writeText(dir.filePath(QString::fromLatin1(REGION_STATION_FILE)),
                    "station=9999999\nharmonics=" + name.toUtf8() + "\nzone=America/New_York\n"));
  QString error;
  QCOMPARE(writeRegionTides(dir.path(), QDate(2025, 6, 1), &error), RegionTides::Failed);
  QVERIFY2(error.contains(why), qPrintable(error));
  QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("tidedata.xml"))));
}

void TstTides::theTideDocumentHoldsThreeDaysAndTheTurns() {
  QTemporaryDir dir;
  QVERIFY(writeText(dir.filePath(QString::fromLatin1(REGION_STATION_FILE)), "station=" + SAN_DIEGO.toUtf8() + "\n"));
  const QDate date(2025, 3, 8); // the third day follows the change to daylight saving
  QString error;
  QCOMPARE(writeRegionTides(dir.path(), date, &error), RegionTides::Written);
  QFile f(dir.filePath(QStringLiteral("tidedata.xml")));
  QVERIFY(f.open(QIODevice::ReadOnly));
  QDomDocument doc;
  QVERIFY(doc.setContent(f.readAll()));
  const QDomElement root = doc.documentElement();
  QCOMPARE(root.tagName(), QStringLiteral("tides"));
  QCOMPARE(root.attribute(QStringLiteral("datum")), QStringLiteral("MLLW"));
  QCOMPARE(root.attribute(QStringLiteral("units")), QStringLiteral("feet"));
  const Predictor p = predictorOf(databaseStation(SAN_DIEGO));
  for (int day = 0; day < 3; ++day) {
    const QDate d = date.addDays(day);
    const QDomElement e = root.firstChildElement(QStringLiteral("date%1").arg(day + 1));
    QCOMPARE(e.attribute(QStringLiteral("label")), QLocale::c().toString(d, QStringLiteral("ddd, MMM d")));
    QMap<QString, double> readings;
    QString previous;
    for (QDomElement t = e.firstChildElement(QStringLiteral("time")); !t.isNull();
         t = t.nextSiblingElement(QStringLiteral("time"))) {
      QVERIFY2(t.text() > previous, qPrintable(t.text())); // in order, none twice
      previous = t.text();
      readings.insert(t.text(), t.attribute(QStringLiteral("value")).toDouble());
    }
    const Run run = command({QStringLiteral("--station"), SAN_DIEGO, QStringLiteral("--date"), d.toString(Qt::ISODate),
                             QStringLiteral("--days"), QStringLiteral("1")});
    const QStringList events = run.out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(events.size() >= 3);
    // Every half hour of the local day that exists, and the day's turns at their
    // minutes; a half hour is left out only beside a turn that shows its height.
    const QTimeZone zone = databaseStation(SAN_DIEGO).zone;
    QVERIFY(!readings.contains(QStringLiteral("02:00")) || d != QDate(2025, 3, 9));
    QVERIFY(!readings.contains(QStringLiteral("02:30")) || d != QDate(2025, 3, 9));
    for (int m = 0; m < 24 * 60; m += 30) {
      const QString clock = QTime(m / 60, m % 60).toString(QStringLiteral("HH:mm"));
      if (readings.contains(clock) || (d == QDate(2025, 3, 9) && (m == 120 || m == 150)))
        continue;
      const QString shown = QString::number(p.heightFt(QDateTime(d, QTime(m / 60, m % 60), zone).toUTC()), 'f', 2);
      const bool besideATurn = std::any_of(events.begin(), events.end(), [&](const QString &line) {
        const int turn = QTime::fromString(line.mid(11, 5), QStringLiteral("HH:mm")).msecsSinceStartOfDay() / 60000;
        return std::abs(turn - m) < 90 && line.section(u' ', 2, 2).mid(1) == QString(shown).remove(u'-');
      });
      QVERIFY2(besideATurn, qPrintable(d.toString(Qt::ISODate) + u' ' + clock));
    }
    for (const QString &line : events) {
      const QString clock = line.mid(11, 5);
      QVERIFY2(readings.contains(clock), qPrintable(line));
      QCOMPARE(readings.value(clock), line.section(u' ', 2, 2).toDouble());
    }
    for (auto it = readings.begin(); it != readings.end(); ++it) {
      const QDateTime at(d, QTime::fromString(it.key(), QStringLiteral("HH:mm")), zone);
      QVERIFY2(std::abs(it.value() - p.heightFt(at.toUTC())) < 0.006, qPrintable(it.key()));
    }
  }
}

void TstTides::aRegionNamingABadStationKeepsItsDocument() {
  // The daily write fails for an unknown station, and the old document stays.
  QTemporaryDir dir;
  QVERIFY(writeText(dir.filePath(QString::fromLatin1(REGION_STATION_FILE)), "station=0000000\n"));
  QVERIFY(writeText(dir.filePath(QStringLiteral("tidedata.xml")), "<tides/>"));
  QString error;
  QCOMPARE(writeRegionTides(dir.path(), QDate(2025, 6, 1), &error), RegionTides::Failed);
  QVERIFY2(error.contains(QStringLiteral("no reference station 0000000")), qPrintable(error));
  QFile f(dir.filePath(QStringLiteral("tidedata.xml")));
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QByteArray("<tides/>"));
  QTemporaryDir empty;
  QCOMPARE(writeRegionTides(empty.path(), QDate(2025, 6, 1), &error), RegionTides::NotNamed);
  QVERIFY(!QFile::exists(empty.filePath(QStringLiteral("tidedata.xml"))));
}

FISHCHART_GUILESS_TEST_MAIN(TstTides)
#include "tst_tides.moc"

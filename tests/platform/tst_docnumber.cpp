#include "TestSupport.h"

#include "platform/DocNumber.h"

using platform::DocNumber;
namespace numbers = platform::numbers;

Q_DECLARE_METATYPE(DocNumber::Fault)

class TestDocNumber : public QObject {
  Q_OBJECT
private slots:
  void hostileTextsAreRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<DocNumber::Fault>("fault");
    QTest::addColumn<QString>("problem");
    using F = DocNumber::Fault;
    QTest::newRow("nan") << "nan" << F::NotFinite << R"(screen position "nan" is not finite)";
    QTest::newRow("NaN") << "NaN" << F::NotFinite << R"(screen position "NaN" is not finite)";
    QTest::newRow("inf") << "inf" << F::NotFinite << R"(screen position "inf" is not finite)";
    QTest::newRow("-inf") << "-inf" << F::NotFinite << R"(screen position "-inf" is not finite)";
    QTest::newRow("1e308") << "1e308" << F::OutOfRange << R"(screen position "1e308" is outside -10000 to 10000)";
    QTest::newRow("-1e308") << "-1e308" << F::OutOfRange << R"(screen position "-1e308" is outside -10000 to 10000)";
    QTest::newRow("past the largest double")
        << "1e400" << F::OutOfRange << R"(screen position "1e400" is outside -10000 to 10000)";
    QTest::newRow("huge int") << "99999999999999999999999" << F::OutOfRange
                              << R"(screen position "99999999999999999999999" is outside -10000 to 10000)";
    QTest::newRow("just past the end") << "10000.5" << F::OutOfRange
                                       << R"(screen position "10000.5" is outside -10000 to 10000)";
    QTest::newRow("empty") << "" << F::Empty << "screen position missing";
    QTest::newRow("spaces") << "  " << F::Empty << "screen position missing";
    QTest::newRow("12abc") << "12abc" << F::NotANumber << R"(screen position "12abc" is not a number)";
    QTest::newRow("letters") << "many" << F::NotANumber << R"(screen position "many" is not a number)";
    QTest::newRow("two numbers") << "1 2" << F::NotANumber << R"(screen position "1 2" is not a number)";
    QTest::newRow("comma decimal") << "1,5" << F::NotANumber << R"(screen position "1,5" is not a number)";
    QTest::newRow("hex") << "0x10" << F::NotANumber << R"(screen position "0x10" is not a number)";
    QTest::newRow("long text cut in the line") << QString(60, u'9') + u'x' << F::NotANumber
                                               << u"screen position \"" + QString(40, u'9') + u"...\" is not a number";
  }
  void hostileTextsAreRefused() {
    QFETCH(QString, text);
    QFETCH(DocNumber::Fault, fault);
    QFETCH(QString, problem);
    const DocNumber n = DocNumber::read(text, numbers::ScreenPosition);
    QVERIFY(!n.ok());
    QCOMPARE(n.fault(), fault);
    QCOMPARE(n.value(), 0.0);
    QCOMPARE(n.problem(), problem);
    QString said;
    QCOMPARE(DocNumber::parse(text, numbers::ScreenPosition, &said), std::nullopt);
    QCOMPARE(said, problem);
  }

  void numbersWithinTheRangeAreRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("whole") << "12" << 12.0;
    QTest::newRow("negative real") << "-0.5" << -0.5;
    QTest::newRow("plus sign") << "+7" << 7.0;
    QTest::newRow("exponent") << "1.5e3" << 1500.0;
    QTest::newRow("spaces around") << " 64.25 " << 64.25;
    QTest::newRow("the low end") << "-10000" << -10000.0;
    QTest::newRow("the high end") << "10000" << 10000.0;
    QTest::newRow("zero") << "0" << 0.0;
  }
  void numbersWithinTheRangeAreRead() {
    QFETCH(QString, text);
    QFETCH(double, value);
    const DocNumber n = DocNumber::read(text, numbers::ScreenPosition);
    QVERIFY2(n.ok(), qPrintable(n.problem()));
    QCOMPARE(n.value(), value);
    QVERIFY(n.problem().isEmpty());
    QCOMPARE(DocNumber::parse(text, numbers::ScreenPosition), std::optional<double>(value));
  }

  // Each kind keeps to its own range: the same text may be good for one and
  // refused for another.
  void eachKindHasItsOwnRange_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("ok");
    QTest::newRow("a hot day") << "95"
                               << "temperature" << true;
    QTest::newRow("a temperature of 1e308") << "1e308"
                                            << "temperature" << false;
    QTest::newRow("a spring tide") << "-2.4"
                                   << "tide height" << true;
    QTest::newRow("a tide of 1e308") << "1e308"
                                     << "tide height" << false;
    QTest::newRow("a tide of 150 ft") << "150"
                                      << "tide height" << false;
    QTest::newRow("minutes 59") << "59"
                                << "minutes" << true;
    QTest::newRow("minutes 61") << "61"
                                << "minutes" << false;
    QTest::newRow("degrees 117") << "117"
                                 << "degrees" << true;
    QTest::newRow("degrees 2000000000") << "2000000000"
                                        << "degrees" << false;
    QTest::newRow("a negative chart width") << "-425"
                                            << "chart size" << false;
    QTest::newRow("a full moon") << "100"
                                 << "percentage" << true;
    QTest::newRow("a moon past full") << "101"
                                      << "percentage" << false;
  }
  void eachKindHasItsOwnRange() {
    QFETCH(QString, text);
    QFETCH(QString, kind);
    QFETCH(bool, ok);
    const platform::NumberKind *kinds[] = {&numbers::ScreenPosition, &numbers::ChartSize, &numbers::Degrees,
                                           &numbers::Minutes,        &numbers::Seconds,   &numbers::Temperature,
                                           &numbers::TideHeight,     &numbers::TideHours, &numbers::TideMinutes,
                                           &numbers::FontSize,       &numbers::Percent};
    const platform::NumberKind *chosen = nullptr;
    for (const platform::NumberKind *k : kinds)
      if (QLatin1StringView(k->name) == kind)
        chosen = k;
    QVERIFY(chosen);
    const DocNumber n = DocNumber::read(text, *chosen);
    QCOMPARE(n.ok(), ok);
    if (!ok)
      QVERIFY2(n.problem().startsWith(kind), qPrintable(n.problem()));
  }
};

FISHCHART_TEST_MAIN(TestDocNumber)
#include "tst_docnumber.moc"

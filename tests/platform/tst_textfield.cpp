#include "TestSupport.h"

#include "platform/HtmlNesting.h"
#include "platform/TextField.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace platform;

class TestTextField : public QObject {
  Q_OBJECT
private slots:
  void autoSizeFromCentreKeepsTheCentre() {
    TextField field;
    field.setFieldSize(100, 20);
    field.setPos(50, 0);
    field.setAutoSize(TextField::FromCenter);
    field.setText(QStringLiteral("a much longer line of text than before"));
    qreal centre = field.x() + field.fieldWidth() / 2;
    QVERIFY(field.fieldWidth() > 100);
    field.setText(QStringLiteral("x"));
    QVERIFY(qAbs(field.x() + field.fieldWidth() / 2 - centre) < 0.51);
  }

  void autoSizeFromLeftKeepsTheLeftEdge() {
    TextField field;
    field.setPos(30, 0);
    field.setAutoSize(TextField::FromLeft);
    field.setText(QStringLiteral("short"));
    qreal shortWidth = field.fieldWidth();
    field.setText(QStringLiteral("considerably longer"));
    QCOMPARE(field.x(), 30.0);
    QVERIFY(field.fieldWidth() > shortWidth);
  }

  // A readout is set with every move of a finger: the same text again keeps
  // its picture; a new one, or the same words after HTML, is made anew.
  void sameTextAgainKeepsThePicture() {
    testing::StageFixture f;
    auto *field = new TextField(f.root());
    field->setAutoSize(TextField::FromLeft);
    field->setCacheAsBitmap(true);
    field->setText(QStringLiteral("N33.16.033"));
    f.stage.grab(QSize(480, 320));
    QCOMPARE(field->bitmapCacheRenders(), 1);
    field->setText(QStringLiteral("N33.16.033"));
    f.stage.grab(QSize(480, 320));
    QCOMPARE(field->bitmapCacheRenders(), 1);
    const qreal width = field->fieldWidth();
    field->setText(QStringLiteral("N33.16.0331"));
    f.stage.grab(QSize(480, 320));
    QCOMPARE(field->bitmapCacheRenders(), 2);
    QVERIFY(field->fieldWidth() > width);
    TextField plain;
    plain.setAutoSize(TextField::FromLeft);
    plain.setText(QStringLiteral("N33"));
    field->setHtmlText(QStringLiteral("<b>N33</b>"));
    QVERIFY(field->fieldWidth() > plain.fieldWidth()); // bold
    field->setText(QStringLiteral("N33"));
    QCOMPARE(field->fieldWidth(), plain.fieldWidth());
  }

  // A field that fits its text centres each line within the widest, as a
  // column of numbers 4, 14 shows them; each line's box says where it is.
  void autoSizedLinesKeepTheirAlignment() {
    TextField field;
    field.setMultiline(true);
    TextFormat format = field.defaultTextFormat();
    format.align = TextFormat::Center;
    format.size = 20;
    field.setDefaultTextFormat(format);
    field.setAutoSize(TextField::FromCenter);
    field.setText(QStringLiteral("4\n14\n"));
    QCOMPARE(field.lineCount(), 3);
    QCOMPARE(field.lineText(1), QStringLiteral("14"));
    const QImage image = field.renderToImage(QRectF(), 4);
    auto inkSpan = [&](int line) {
      const QRectF band = field.lineRect(line);
      int left = image.width(), right = -1;
      for (int y = int(band.top() * 4) + 1; y < int(band.bottom() * 4) - 1 && y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (qAlpha(image.pixel(x, y)) > 128) {
            left = std::min(left, x);
            right = std::max(right, x);
          }
      return qMakePair(left, right);
    };
    const auto one = inkSpan(0), two = inkSpan(1);
    QVERIFY(one.second >= 0 && two.second >= 0);
    QVERIFY2(one.first > two.first + 8, qPrintable(QStringLiteral("%1 vs %2").arg(one.first).arg(two.first)));
    QVERIFY(qAbs((one.first + one.second) - (two.first + two.second)) <= 12); // centres within 1.5 px
    QVERIFY(field.lineRect(1).top() >= field.lineRect(0).bottom() - 0.01);
  }

  void htmlNeverReadsLocalFiles() {
    QTemporaryDir dir;
    QImage big(300, 300, QImage::Format_RGB32);
    big.fill(Qt::red);
    QString path = dir.filePath(QStringLiteral("secret.png"));
    QVERIFY(big.save(path));
    QFile css(dir.filePath(QStringLiteral("evil.css")));
    QVERIFY(css.open(QIODevice::WriteOnly));
    css.write("p { font-size: 80px; }");
    css.close();
    for (const QString &src : {QUrl::fromLocalFile(path).toString(), path, QStringLiteral("secret.png")}) {
      TextField field;
      field.setAutoSize(TextField::FromLeft);
      field.setHtmlText(QStringLiteral("<link rel=\"stylesheet\" href=\"%1\"><p>hi <img src=\"%2\"></p>")
                            .arg(QUrl::fromLocalFile(css.fileName()).toString(), src));
      QVERIFY2(field.fieldHeight() < 100, qPrintable(src)); // neither the picture nor the sheet was read
    }
  }

  // A font's size in the HTML subset is in pixels, not the HTML levels 1 to 7.
  void htmlFontSizesArePixels_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<qreal>("pixels");
    QTest::newRow("quoted") << QStringLiteral("<font size=\"12\" color=\"#000000\">Hi</font>") << 12.0;
    QTest::newRow("unquoted, upper case") << QStringLiteral("<FONT SIZE=30>Hi</FONT>") << 30.0;
    QTest::newRow("no size: the default") << QStringLiteral("<font color=\"#ff0000\">Hi</font>") << 10.0;
  }
  void htmlFontSizesArePixels() {
    QFETCH(QString, html);
    QFETCH(qreal, pixels);
    TextField field;
    TextFormat format;
    format.size = 10;
    field.setDefaultTextFormat(format);
    field.setHtmlText(html);
    QCOMPARE(field.text(), QStringLiteral("Hi"));
    // One line: its height follows the font's pixel size.
    QVERIFY2(field.textHeight() >= pixels && field.textHeight() < pixels * 1.5,
             qPrintable(QString::number(field.textHeight())));
  }

  // HTML nested thousands deep (a hostile card or report): the field lays
  // out only the outer levels, keeps all the text, and the document it
  // builds stays small. Ordinary nesting is left as it is.
  void deepHtmlNestingIsCut_data() {
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("wrapped");
    QTest::newRow("tables in a card") << "<table><tr><td>"
                                      << "</td></tr></table>" << 1500 << false;
    QTest::newRow("tables in a report") << "<table><tr><td>"
                                        << "</td></tr></table>" << 600 << true;
    QTest::newRow("lists") << "<ul><li>"
                           << "</li></ul>" << 1500 << true;
    QTest::newRow("quotes, unclosed") << "<blockquote>"
                                      << "" << 1500 << true;
  }
  void deepHtmlNestingIsCut() {
    QFETCH(QString, open);
    QFETCH(QString, close);
    QFETCH(int, depth);
    QFETCH(bool, wrapped);
    TextField field;
    field.setMultiline(true);
    field.setWordWrap(wrapped);
    field.setFieldSize(170, 100);
    QString html;
    for (int i = 0; i < depth; ++i)
      html += open + QStringLiteral("L%1 ").arg(i);
    html += QStringLiteral("innermost");
    for (int i = 0; i < depth; ++i)
      html += close;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                           "^TextField::setHtmlText::\\d+ tags nested deeper than 24 left out$")));
    field.setHtmlText(html);
    QVERIFY(field.text().contains(QStringLiteral("L0 ")));
    QVERIFY(field.text().contains(QStringLiteral("L%1 ").arg(depth - 1)));
    QVERIFY(field.text().contains(QStringLiteral("innermost")));
    // A line per level inside the cut at most, then the rest as running text.
    QVERIFY2(field.lineCount() <= 200, qPrintable(QString::number(field.lineCount())));

    // A few levels, paragraphs and pictures are nothing out of the way.
    const QString shallow = QStringLiteral("<p>x<p>y<br><img src=\"a\">") + open.repeated(6) +
                            QStringLiteral("<font size=\"12\">deep</font>") + close.repeated(6);
    TextField plain;
    plain.setHtmlText(shallow);
    QCOMPARE(plain.htmlText(), shallow);
  }

  void htmlNestingCut_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("cut");
    QTest::newRow("inline levels") << "<b><i><u>x</u></i></b>" << 2 << "<b><i>x</i></b>" << 2;
    QTest::newRow("a table in a cell") << "<table><tr><td><table><tr><td>x</td></tr></table></td></tr></table>" << 1
                                       << "<table><tr><td>x</td></tr></table>" << 6;
    QTest::newRow("paragraphs are not levels") << "<div><p>a<p>b<li>c</div>" << 1 << "<div><p>a<p>b<li>c</div>" << 0;
    QTest::newRow("a stray closing tag") << "</b>x" << 1 << "</b>x" << 0;
    QTest::newRow("'>' inside a value") << "<a href=\"x>y\"><b>t</b></a>" << 1 << "<a href=\"x>y\">t</a>" << 2;
    QTest::newRow("a comment") << "<!-- <b><i> -->z" << 1 << "<!-- <b><i> -->z" << 0;
    QTest::newRow("closing an outer level ends the inner ones")
        << "<b><i><u>x</b>y<s>z</s>" << 2 << "<b><i>x</b>y<s>z</s>" << 1;
    QTest::newRow("cut at the end of the text") << "<b><i>x<u" << 1 << "<b>x<u" << 1;
  }
  void htmlNestingCut() {
    QFETCH(QString, html);
    QFETCH(int, depth);
    QFETCH(QString, kept);
    QFETCH(int, cut);
    int n = -1;
    QCOMPARE(HtmlNesting::limit(html, depth, &n), kept);
    QCOMPARE(n, cut);
  }

  void suppliedImagesAreUsed() {
    TextField field;
    field.setAutoSize(TextField::FromLeft);
    QImage pic(40, 60, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    field.addImageResource(QStringLiteral("fish.png"), pic);
    field.setHtmlText(QStringLiteral("<img src=\"fish.png\">"));
    QVERIFY(field.fieldHeight() >= 60);
  }

  void linksOpenOnlyOverHttp_data() {
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("opens");
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("relative") << QStringLiteral("../x.html") << false;
    QTest::newRow("custom scheme") << QStringLiteral("tel:123") << false;
  }
  void linksOpenOnlyOverHttp() {
    QFETCH(QString, href);
    QFETCH(bool, opens);
    QCOMPARE(TextField::openLink(href), opens);
  }

  void linkUnderAPointIsFound() {
    TextField field;
    field.setAutoSize(TextField::FromLeft);
    field.setHtmlText(QStringLiteral("<a href=\"https://example.org/r\">report</a>"));
    QCOMPARE(field.linkAt(QPointF(8, 6)), QStringLiteral("https://example.org/r"));
    QCOMPARE(field.linkAt(QPointF(field.fieldWidth() + 50, 6)), QString());
  }

  void passwordShowsStarsWhenNotEditing() {
    TextField field;
    field.setDisplayAsPassword(true);
    field.setText(QStringLiteral("hunter22"));
    QCOMPARE(field.text(), QStringLiteral("hunter22"));
    // The drawn text is masked.
    QImage shown = field.renderToImage(QRectF(0, 0, 100, 20), 1);
    TextField stars;
    stars.setText(QStringLiteral("********"));
    QCOMPARE(shown, stars.renderToImage(QRectF(0, 0, 100, 20), 1));
  }

  void typingIntoAnInputFieldThroughTheView() {
    testing::StageFixture f;
    auto *field = new TextField(f.root());
    field->setFieldSize(200, 20);
    field->setType(TextField::Input);
    field->setText(QStringLiteral("Username"));
    QSignalSpy focusIn(field, &TextField::focusIn);
    QSignalSpy focusOut(field, &TextField::focusOut);
    QSignalSpy changed(field, &TextField::changed);
    QVERIFY(f.driver.type(field, QStringLiteral("angler<&\"")));
    QCOMPARE(field->text(), QStringLiteral("angler<&\""));
    QCOMPARE(focusIn.count(), 1);
    QCOMPARE(focusOut.count(), 1);
    QVERIFY(changed.count() >= 1);
  }
};

FISHCHART_TEST_MAIN(TestTextField)
#include "tst_textfield.moc"

#include "TextField.h"

#include "HtmlNesting.h"
#include "Log.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QGraphicsProxyWidget>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>

namespace platform {

namespace {
constexpr qreal GUTTER = 2.0;

// Reports the input's focus as the scene sees it: that is what changes when
// the user taps elsewhere or the field is focused from code.
class InputProxy : public QGraphicsProxyWidget {
public:
  InputProxy(QGraphicsItem *parent, std::function<void(bool)> onFocus) :
      QGraphicsProxyWidget(parent), m_onFocus(std::move(onFocus)) {}

protected:
  void focusInEvent(QFocusEvent *event) override {
    QGraphicsProxyWidget::focusInEvent(event);
    m_onFocus(true);
  }
  void focusOutEvent(QFocusEvent *event) override {
    QGraphicsProxyWidget::focusOutEvent(event);
    m_onFocus(false);
  }

private:
  std::function<void(bool)> m_onFocus;
};

// The HTML subset gives a font's size in pixels (<font size="12">), where
// QTextDocument reads the HTML levels 1 to 7: write it as a pixel size.
QString withPixelFontSizes(const QString &html) {
  static const QRegularExpression fontTag(QStringLiteral("<font\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression size(QStringLiteral("\\bsize\\s*=\\s*[\"']?\\s*(\\d+(?:\\.\\d+)?)\\s*[\"']?"),
                                       QRegularExpression::CaseInsensitiveOption);
  QString out;
  qsizetype last = 0;
  for (auto it = fontTag.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch tag = it.next();
    QString text = tag.captured(0);
    const QRegularExpressionMatch s = size.match(text);
    if (s.hasMatch())
      text.replace(s.capturedStart(0), s.capturedLength(0),
                   QStringLiteral("style=\"font-size:%1px\"").arg(s.captured(1)));
    out += QStringView(html).mid(last, tag.capturedStart(0) - last);
    out += text;
    last = tag.capturedEnd(0);
  }
  out += QStringView(html).mid(last);
  return out;
}

QString cssColor(quint32 rgb) { return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')); }
} // namespace

QFont TextFormat::qfont() const {
  QFont f(font);
  f.setPixelSize(std::max(1, qRound(size)));
  f.setBold(bold);
  f.setItalic(italic);
  f.setUnderline(underline);
  return f;
}

QVariant SafeTextDocument::loadResource(int type, const QUrl &name) {
  // Never defer to QTextDocument: it would open local files and addresses.
  if (type == QTextDocument::ImageResource) {
    auto it = m_images.constFind(name.toString());
    if (it != m_images.constEnd())
      return *it;
    QImage blank(1, 1, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    return blank;
  }
  return QString();
}

TextField::TextField(DisplayObject *parent) : DisplayObject(parent), m_doc(new SafeTextDocument(this)) {
  m_doc->setDocumentMargin(0);
  m_doc->setUndoRedoEnabled(false);
  connect(this, &DisplayObject::touchTap, this, &TextField::onTapped);
  connect(this, &DisplayObject::click, this, &TextField::onTapped);
  rebuild();
}

TextField::~TextField() = default;

QString TextField::text() const {
  if (m_plainInEditor && m_area)
    return m_area->toPlainText();
  if (m_type == Input)
    return m_plain;
  return m_isHtml ? m_doc->toPlainText() : m_plain;
}

void TextField::setText(const QString &text) {
  // The same text again changes nothing: a readout is set with every move of
  // a finger, and its temperature mostly stays.
  if (m_type == Dynamic && !m_isHtml && text == m_plain)
    return;
  m_plain = text;
  m_plainInEditor = false;
  m_isHtml = false;
  m_html = text.toHtmlEscaped();
  syncInput();
  rebuild();
}

void TextField::setHtmlText(const QString &html) {
  int cut = 0;
  m_html = HtmlNesting::limit(html, HtmlNesting::MAX_DEPTH, &cut);
  if (cut > 0)
    qCWarning(lcPlatform).noquote() << QStringLiteral("TextField::setHtmlText::%1 tags nested deeper than %2 left out")
                                           .arg(cut)
                                           .arg(HtmlNesting::MAX_DEPTH);
  m_isHtml = true;
  rebuild();
  m_plain = m_doc->toPlainText();
  syncInput();
}

void TextField::appendText(const QString &text) {
  if (m_area) {
    // Long logs: append in place instead of resetting the whole text. With a
    // line limit the editor drops lines, so it alone holds the text.
    if (m_maxLines > 0)
      m_plainInEditor = true;
    else
      m_plain += text;
    m_syncing = true;
    QTextCursor cursor(m_area->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    m_syncing = false;
    return;
  }
  if (m_isHtml)
    setHtmlText(m_html + text.toHtmlEscaped());
  else
    setText(m_plain + text);
}

void TextField::setDefaultTextFormat(const TextFormat &format) {
  m_format = format;
  rebuild();
  syncInput();
}

void TextField::setAutoSize(AutoSize mode) {
  m_autoSize = mode;
  relayout();
}

void TextField::setMultiline(bool on) {
  m_multiline = on;
  relayout();
}

void TextField::setWordWrap(bool on) {
  m_wordWrap = on;
  relayout();
}

void TextField::setFieldSize(qreal w, qreal h) {
  prepareGeometryChange();
  m_size = QSizeF(std::max<qreal>(0, w), std::max<qreal>(0, h));
  relayout();
  if (m_proxy)
    m_proxy->setGeometry(QRectF(QPointF(0, 0), m_size));
}

qreal TextField::textWidth() const { return m_doc->idealWidth(); }

qreal TextField::textHeight() const { return m_doc->size().height(); }

int TextField::lineCount() const { return m_doc->blockCount(); }

QString TextField::lineText(int line) const { return m_doc->findBlockByNumber(line).text(); }

QRectF TextField::lineRect(int line) const {
  const QTextBlock block = m_doc->findBlockByNumber(line);
  if (!block.isValid())
    return {};
  const QRectF r = m_doc->documentLayout()->blockBoundingRect(block).translated(GUTTER, GUTTER);
  return QRectF(0, r.top(), m_size.width(), r.height());
}

void TextField::setStyleSheet(const QString &css) {
  m_css = css;
  rebuild();
}

void TextField::addImageResource(const QString &name, const QImage &image) {
  m_doc->addImage(name, image);
  rebuild();
}

// Each of these lays the whole text out again, even when it changes
// nothing: a readout rewritten with every move of a finger would be laid out
// five times a move.
void TextField::applyTextOption() {
  QTextOption option;
  option.setAlignment(m_format.align == TextFormat::Center    ? Qt::AlignHCenter
                      : m_format.align == TextFormat::Right   ? Qt::AlignRight
                      : m_format.align == TextFormat::Justify ? Qt::AlignJustify
                                                              : Qt::AlignLeft);
  option.setWrapMode(m_wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  const QTextOption now = m_doc->defaultTextOption();
  if (now.alignment() != option.alignment() || now.wrapMode() != option.wrapMode() || now.flags() != option.flags() ||
      now.tabStopDistance() != option.tabStopDistance() || now.textDirection() != option.textDirection() ||
      now.useDesignMetrics() != option.useDesignMetrics() || now.tabs() != option.tabs())
    m_doc->setDefaultTextOption(option);
}

qreal TextField::layoutWidth() const {
  const bool fitsText = m_autoSize != None && !m_wordWrap;
  return fitsText ? -1 : std::max<qreal>(1, m_size.width() - 2 * GUTTER);
}

void TextField::setLayoutWidth(qreal width) {
  if (m_doc->textWidth() != width)
    m_doc->setTextWidth(width);
}

void TextField::rebuild() {
  takeEditorText();
  // Setting the same font or sheet again still costs a parse and a layout:
  // a readout rewritten with every move of a finger only sets its text.
  const QFont font = m_format.qfont();
  if (m_doc->defaultFont() != font)
    m_doc->setDefaultFont(font);
  // The format's colour is the text's default; the sheet may override it.
  const QString sheet = QStringLiteral("body { color: %1; } ").arg(cssColor(m_format.color)) + m_css;
  if (m_doc->defaultStyleSheet() != sheet)
    m_doc->setDefaultStyleSheet(sheet);
  applyTextOption();
  // The width the new text is laid out at is set on an empty document, so
  // the old text is not laid out at it first.
  if (m_doc->textWidth() != layoutWidth()) {
    m_doc->setPlainText(QString()); // clear() would drop the images it was given
    setLayoutWidth(layoutWidth());
  }
  if (m_isHtml)
    m_doc->setHtml(withPixelFontSizes(m_html));
  else
    m_doc->setPlainText(m_password ? QString(m_plain.size(), QChar(u'*')) : m_plain);
  relayout();
}

void TextField::relayout() {
  prepareGeometryChange();
  applyTextOption();
  setLayoutWidth(layoutWidth());
  if (m_autoSize != None && m_type == Dynamic) {
    qreal oldWidth = m_size.width();
    qreal w = m_wordWrap ? m_size.width() : m_doc->idealWidth() + 2 * GUTTER;
    qreal h = m_doc->size().height() + 2 * GUTTER;
    if (!m_wordWrap && m_autoSize == FromCenter)
      setX(x() + (oldWidth - w) / 2);
    else if (!m_wordWrap && m_autoSize == FromRight)
      setX(x() + oldWidth - w);
    m_size = QSizeF(w, h);
    // Lines align within the widest one: a centred column of numbers
    // stays centred as the field fits its text.
    if (layoutWidth() < 0)
      setLayoutWidth(m_doc->idealWidth());
  }
  invalidateBitmapCache();
  update();
}

void TextField::paintContent(QPainter *painter) const {
  DisplayObject::paintContent(painter);
  if (m_type == Input && m_proxy && m_proxy->isVisible())
    return;
  painter->save();
  painter->setClipRect(QRectF(QPointF(0, 0), m_size), Qt::IntersectClip);
  painter->translate(GUTTER, GUTTER);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette.setColor(QPalette::Text, QColor(QRgb(0xFF000000u | m_format.color)));
  m_doc->documentLayout()->draw(painter, context);
  painter->restore();
}

QRectF TextField::ownContentRect() const { return DisplayObject::ownContentRect() | QRectF(QPointF(0, 0), m_size); }

bool TextField::hitTestOwn(const QPointF &local) const {
  return QRectF(QPointF(0, 0), m_size).contains(local) || DisplayObject::hitTestOwn(local);
}

QString TextField::linkAt(const QPointF &local) const {
  return m_doc->documentLayout()->anchorAt(local - QPointF(GUTTER, GUTTER));
}

bool TextField::openLink(const QString &href) {
  QUrl url(href);
  if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
    return false;
  return QDesktopServices::openUrl(url);
}

void TextField::onTapped(const PointerEvent &event) {
  if (m_type == Input) {
    setFocus();
    return;
  }
  QString href = linkAt(mapFromScene(event.stagePos));
  if (!href.isEmpty()) {
    emit linkActivated(href);
    openLink(href);
  }
}

void TextField::setType(Type type) {
  if (type == m_type)
    return;
  m_type = type;
  if (type == Input && !m_proxy) {
    m_proxy = new InputProxy(this, [this](bool in) { in ? emit focusIn() : emit focusOut(); });
    QWidget *widget;
    if (m_multiline) {
      m_area = new QPlainTextEdit;
      m_area->setFrameShape(QFrame::NoFrame);
      m_area->setLineWrapMode(m_wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
      m_area->setMaximumBlockCount(m_maxLines);
      connect(m_area, &QPlainTextEdit::textChanged, this, [this] {
        if (m_syncing)
          return;
        m_plain = m_area->toPlainText();
        emit changed();
      });
      widget = m_area;
    } else {
      m_line = new QLineEdit;
      m_line->setFrame(false);
      connect(m_line, &QLineEdit::textEdited, this, [this](const QString &t) {
        m_plain = t;
        emit changed();
      });
      connect(m_line, &QLineEdit::returnPressed, this, &TextField::entered);
      widget = m_line;
    }
    widget->setAttribute(Qt::WA_TranslucentBackground);
    m_proxy->setWidget(widget);
    m_proxy->setGeometry(QRectF(QPointF(0, 0), m_size));
    for (DisplayObject *o = this; o; o = o->parentObject())
      o->updateSceneWalk();
    syncInput();
  } else if (type == Dynamic && m_proxy) {
    delete m_proxy;
    m_proxy = nullptr;
    m_line = nullptr;
    m_area = nullptr;
  }
  rebuild();
}

void TextField::setDisplayAsPassword(bool on) {
  m_password = on;
  if (m_line)
    m_line->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
  rebuild();
}

void TextField::setMaxChars(int n) {
  m_maxChars = n;
  if (m_line)
    m_line->setMaxLength(n > 0 ? n : 32767);
}

void TextField::takeEditorText() {
  if (m_plainInEditor && m_area)
    m_plain = m_area->toPlainText();
  m_plainInEditor = false;
}

void TextField::setMaximumLines(int n) {
  m_maxLines = std::max(0, n);
  if (m_area)
    m_area->setMaximumBlockCount(m_maxLines);
}

void TextField::syncInput() {
  takeEditorText();
  if (!m_proxy)
    return;
  m_syncing = true;
  QWidget *w = m_proxy->widget();
  w->setFont(m_format.qfont());
  w->setStyleSheet(QStringLiteral("background: transparent; border: none; color: %1;").arg(cssColor(m_format.color)));
  if (m_line) {
    m_line->setEchoMode(m_password ? QLineEdit::Password : QLineEdit::Normal);
    m_line->setAlignment(m_format.align == TextFormat::Center  ? Qt::AlignCenter
                         : m_format.align == TextFormat::Right ? Qt::AlignRight | Qt::AlignVCenter
                                                               : Qt::AlignLeft | Qt::AlignVCenter);
    if (m_line->text() != m_plain)
      m_line->setText(m_plain);
  } else if (m_area && m_area->toPlainText() != m_plain) {
    m_area->setPlainText(m_plain);
  }
  m_syncing = false;
}

QWidget *TextField::inputWidget() const { return m_proxy ? m_proxy->widget() : nullptr; }

bool TextField::hasFocus() const { return m_proxy && m_proxy->widget()->hasFocus(); }

void TextField::setFocus() {
  if (!m_proxy)
    return;
  m_proxy->setFocus(Qt::MouseFocusReason);
  m_proxy->widget()->setFocus(Qt::MouseFocusReason);
  if (auto *im = QGuiApplication::inputMethod())
    im->show(); // the on-screen keyboard, where the device has one
}

void TextField::clearFocus() {
  if (!m_proxy)
    return;
  m_proxy->clearFocus();
}

} // namespace platform

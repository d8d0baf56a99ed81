#pragma once

#include "DisplayObject.h"

#include <QHash>
#include <QTextDocument>

class QGraphicsProxyWidget;
class QLineEdit;
class QPlainTextEdit;

namespace platform {

// The default look of a text field's text; sizes are design pixels.
struct TextFormat {
  enum Align { Left, Center, Right, Justify };
  QString font = QStringLiteral("Verdana");
  qreal size = 12;
  quint32 color = 0x000000;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  Align align = Left;

  QFont qfont() const;
};

// A rich-text document that never reads a file or an address: images come
// only from what the field was given, anything else is a blank placeholder.
class SafeTextDocument : public QTextDocument {
  Q_OBJECT
public:
  using QTextDocument::QTextDocument;
  void addImage(const QString &name, const QImage &image) { m_images.insert(name, image); }
  void clearImages() { m_images.clear(); }

protected:
  QVariant loadResource(int type, const QUrl &name) override;

private:
  QHash<QString, QImage> m_images;
};

// A text field: plain or HTML text with a default format, the size-to-text
// modes, multi-line and word wrap; or an input field with focus events,
// password masking and the on-screen keyboard.
class TextField : public DisplayObject {
  Q_OBJECT
public:
  enum AutoSize { None, FromLeft, FromCenter, FromRight };
  enum Type { Dynamic, Input };

  explicit TextField(DisplayObject *parent = nullptr);
  ~TextField() override;

  QString text() const;
  void setText(const QString &text);
  QString htmlText() const { return m_html; }
  void setHtmlText(const QString &html);
  void appendText(const QString &text);
  bool isHtml() const { return m_isHtml; }

  TextFormat defaultTextFormat() const { return m_format; }
  void setDefaultTextFormat(const TextFormat &format);
  // Applies format to the current text as well, as the next text will get it.
  void setTextFormat(const TextFormat &format) { setDefaultTextFormat(format); }

  AutoSize autoSize() const { return m_autoSize; }
  void setAutoSize(AutoSize mode);
  bool multiline() const { return m_multiline; }
  void setMultiline(bool on);
  bool wordWrap() const { return m_wordWrap; }
  void setWordWrap(bool on);
  bool selectable() const { return m_selectable; }
  void setSelectable(bool on) { m_selectable = on; }

  // The field's box; with autosize it follows the text.
  qreal fieldWidth() const { return m_size.width(); }
  qreal fieldHeight() const { return m_size.height(); }
  void setFieldSize(qreal w, qreal h);
  void setFieldWidth(qreal w) { setFieldSize(w, m_size.height()); }
  void setFieldHeight(qreal h) { setFieldSize(m_size.width(), h); }
  qreal textWidth() const;
  qreal textHeight() const;
  // The text's lines (one per line break; a final empty line counts) and
  // each line's box across the field, in the field's coordinates.
  int lineCount() const;
  QString lineText(int line) const;
  QRectF lineRect(int line) const;

  // Style sheet for HTML text (CSS text as the platform's parser takes it).
  void setStyleSheet(const QString &css);
  QString styleSheet() const { return m_css; }
  void addImageResource(const QString &name, const QImage &image);

  Type fieldType() const { return m_type; }
  void setType(Type type);
  bool displayAsPassword() const { return m_password; }
  void setDisplayAsPassword(bool on);
  int maxChars() const { return m_maxChars; }
  void setMaxChars(int n);
  // A multi-line input keeps at most n lines, dropping the oldest as text is
  // appended (0: no limit).
  void setMaximumLines(int n);
  bool hasFocus() const;
  void setFocus();
  void clearFocus();
  // The input widget, for tests and the scenario runner's typing.
  QWidget *inputWidget() const;

  QString dumpText() const override { return text(); }
  bool hasText() const override { return true; }
  bool hitTestOwn(const QPointF &local) const override;

  // Opens a link's address in the system browser; http and https only.
  static bool openLink(const QString &href);
  // The address of the link at a point of the field, or empty.
  QString linkAt(const QPointF &local) const;

signals:
  void focusIn();
  void focusOut();
  void changed();
  // Enter, Return or the on-screen keyboard's Go key in a one-line input.
  void entered();
  void linkActivated(const QString &href);

protected:
  void paintContent(QPainter *painter) const override;
  QRectF ownContentRect() const override;

private:
  void rebuild();
  void relayout();
  void applyTextOption();
  // What the text is laid out at: -1 (its own width) when the field fits it.
  qreal layoutWidth() const;
  void setLayoutWidth(qreal width);
  void syncInput();
  void onTapped(const PointerEvent &event);

  SafeTextDocument *m_doc;
  QString m_plain;
  QString m_html;
  bool m_isHtml = false;
  TextFormat m_format;
  AutoSize m_autoSize = None;
  bool m_multiline = false;
  bool m_wordWrap = false;
  bool m_selectable = true;
  QSizeF m_size{100, 100};
  QString m_css;
  Type m_type = Dynamic;
  bool m_password = false;
  int m_maxChars = 0;
  QGraphicsProxyWidget *m_proxy = nullptr;
  QLineEdit *m_line = nullptr;
  QPlainTextEdit *m_area = nullptr;
  bool m_syncing = false;
  int m_maxLines = 0;
  // Appended to a line-limited editor: the editor holds the text.
  bool m_plainInEditor = false;
  void takeEditorText();
};

} // namespace platform

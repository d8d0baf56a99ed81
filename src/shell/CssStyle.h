#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace platform {
class HttpReply;
}

// A parsed CSS style sheet: rules by selector name (lower case), each a map
// of property to value. css() gives it back as text for a text field.
class StyleSheet {
public:
  // None when the text is not a style sheet, with the reason in *error.
  static std::optional<StyleSheet> parse(const QString &text, QString *error = nullptr);

  QStringList styleNames() const { return m_order; }
  QHash<QString, QString> getStyle(const QString &name) const { return m_rules.value(name.toLower()); }
  bool isEmpty() const { return m_order.isEmpty(); }
  QString css() const;

private:
  QStringList m_order;
  QHash<QString, QHash<QString, QString>> m_rules;
  QHash<QString, QStringList> m_propertyOrder;
};

// The style sheet of the HTML texts (tooltips, reports). Online it is
// fetched and kept in the offline store; offline the stored copy is used.
// sheet() is none until one has been loaded.
//
// The shell does not know the offline store; whoever makes the instance
// plugs it in with setStore().
class CssStyle : public QObject {
  Q_OBJECT
public:
  static inline QPointer<CssStyle> inst;
  static inline const QString CSS_IO_ERROR = QStringLiteral("CSS_IOError");
  static inline const QString CSS_SECURITY_ERROR = QStringLiteral("CSS_SecurityError");

  struct Store {
    std::function<QString()> read;              // the stored text, "" when missing
    std::function<void(const QString &)> write; // keeps the text
  };

  explicit CssStyle(QObject *parent = nullptr);
  ~CssStyle() override;

  void setStore(Store store) { m_store = std::move(store); }
  void load(const QString &address);
  const std::optional<StyleSheet> &sheet() const { return m_sheet; }

signals:
  // Emitted once a load has ended, however it ended.
  void loadFinished();

private:
  void onReply_EH();
  void parseInto(const QString &text);

  Store m_store;
  std::optional<StyleSheet> m_sheet;
  QPointer<platform::HttpReply> m_reply;
};

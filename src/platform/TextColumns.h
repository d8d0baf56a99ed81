#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QStringList>

namespace platform {

class DisplayObject;
class TextField;

// Multi-line text fields that together are one table, line i of every field
// being row i (a final empty line ends the text and is no row). Attached to
// the object that holds the fields, it lets the dump show each row as one
// node with its cells, as it shows the rows of a list control.
//
// Ownership: a QObject child of the holder; it holds the fields by QPointer.
class TextColumns : public QObject {
  Q_OBJECT
public:
  TextColumns(DisplayObject *holder, const QList<TextField *> &columns);

  // The columns attached to holder, or null.
  static const TextColumns *of(const DisplayObject *holder);

  int columnCount() const { return int(m_columns.size()); }
  int rowCount() const;
  QString cell(int row, int column) const;
  // A cell's box in the holder's coordinates (empty for a missing column).
  QRectF cellRect(int row, int column) const;

private:
  DisplayObject *m_holder;
  QList<QPointer<TextField>> m_columns;
};

} // namespace platform

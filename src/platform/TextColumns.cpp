/*
 * Reads text fields side by side as one table, asking the fields at each call, so the rows follow
 * their current text. The longest column sets the row count, and shorter ones give empty cells
 * below their end. A deleted field still keeps its column number and reads as empty.
 */
#include "TextColumns.h"

#include "DisplayObject.h"
#include "TextField.h"

namespace platform {

TextColumns::TextColumns(DisplayObject *holder, const QList<TextField *> &columns) : QObject(holder), m_holder(holder) {
  for (TextField *f : columns)
    m_columns.append(f);
}

const TextColumns *TextColumns::of(const DisplayObject *holder) {
  return holder ? holder->findChild<const TextColumns *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

int TextColumns::rowCount() const {
  int rows = 0;
  for (const QPointer<TextField> &f : m_columns) {
    if (!f)
      continue;
    int lines = f->lineCount();
    // "a\nb\n" has three lines, the last one empty, and counts as two rows.
    if (lines > 0 && f->lineText(lines - 1).isEmpty())
      --lines;
    rows = std::max(rows, lines);
  }
  return rows;
}

QString TextColumns::cell(int row, int column) const {
  const TextField *f = column >= 0 && column < m_columns.size() ? m_columns.at(column).data() : nullptr;
  return f && row < f->lineCount() ? f->lineText(row) : QString();
}

QRectF TextColumns::cellRect(int row, int column) const {
  const TextField *f = column >= 0 && column < m_columns.size() ? m_columns.at(column).data() : nullptr;
  if (!f || row >= f->lineCount())
    return {};
  // Going through the scene works even when the field is not a direct child of the holder.
  return m_holder->mapFromScene(f->mapToScene(f->lineRect(row))).boundingRect();
}

} // namespace platform

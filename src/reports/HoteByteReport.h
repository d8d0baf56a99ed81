#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class HotByteVO;

// The hot-bite report. For now it owns the numbering: once the overlay's
// markers are on the chart, initReport() numbers them 1 ... n in container
// order (the number each marker shows is its row in the report) and
// collects the category list. The table and its filters build on this.
//
// Ownership: one per run (inst); it holds the markers only by QPointer.
class HoteByteReport : public QObject {
  Q_OBJECT
public:
  static inline QPointer<HoteByteReport> inst;
  static inline const QString ALL = QStringLiteral("All");

  explicit HoteByteReport(QObject *parent = nullptr);

  void initReport();
  // "All", then each category of the markers in order of first appearance.
  QStringList CatArray;
  struct Row {
    int number;
    QPointer<HotByteVO> record;
  };
  const QList<Row> &rows() const { return m_rows; }

private:
  QList<Row> m_rows;
};

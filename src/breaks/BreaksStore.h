#pragma once

#include "breaks/ChartScale.h"
#include "breaks/Front.h"

#include <QObject>
#include <QThreadPool>

#include <vector>

// The fronts of the stored date images. A request is answered from the
// image's breaks file when that was made from the same image bytes and
// scale; otherwise the fronts are computed on a worker thread (one at a
// time, off the user-interface thread), kept in the store and then
// answered. The breaks files live in the region's "breaks" folder, beside
// its images folder, so the sweep of unlisted images leaves them alone.
//
// Ownership: owned by its Qt parent; its destructor waits for the worker,
// and an answer still queued for a destroyed store is dropped with it.
class BreaksStore : public QObject {
  Q_OBJECT
public:
  explicit BreaksStore(QObject *parent = nullptr);
  ~BreaksStore() override;

  // Always answers with ready(), after it returns; no fronts when the
  // image is missing or cannot be read.
  void request(const QString &imageName, double first, double last, const ChartScale &scale);
  static QString breaksName(const QString &imageName);
  // How many requests were computed rather than read back.
  int computed() const { return m_computed; }

signals:
  void ready(const QString &imageName, const std::vector<Front> &fronts);

private:
  void compute(const QString &imageName, double first, double last, const ChartScale &scale);
  void finish(const QString &imageName, const QByteArray &digest, const std::vector<Front> &fronts);

  QThreadPool m_pool;
  int m_computed = 0;
};

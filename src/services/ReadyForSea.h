#pragma once

#include "StoreBudget.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class DocumentKind;
class InternetConnection;
class ManageFile;
namespace platform {
class DisplayObject;
class HttpReply;
} // namespace platform

// Gets one region ready for the sea: everything its screens can show
// offline, in the store the screens read it from.
//
// survey() fetches the region's four documents (map data, tides, written
// reports, help) as their requests do, checks each as its kind and stores
// it, lists every image they name (the chart layers, every dated image of
// every family, the report pictures) and asks the service for each one's
// size with a HEAD. download() then fetches the images one after another:
// an image already stored at its stated size that decodes is not fetched
// again, every fetched one must decode before the store's writer puts it in
// place (a temporary file renamed over the name, so no file is ever torn).
// The plan and what is done are kept in the region folder as they go, so
// resume() after a restart goes on where the run stopped. A transfer that
// fails for want of a connection pauses the run; a probe every
// RETRY_MS then resumes it once the service answers again. Before the
// images are fetched the store makes room for them within its budget,
// from other regions' oldest dates only; if they still do not fit the run
// stops as NoRoom.
//
// Ownership: made by the composition root with the store it fills and the
// display object its probes wait in; both must outlive it.
class ReadyForSea : public QObject {
  Q_OBJECT
public:
  enum class State { Idle, Surveying, Surveyed, Downloading, Paused, Done, Incomplete, NoRoom, Failed };
  static constexpr int RETRY_MS = 5000;
  // Images a plan takes from the documents; the rest are left out with a line.
  static constexpr int MAX_FILES = 5000;
  static inline const QString STATE_FILENAME = QStringLiteral("seaready.xml");

  struct Progress {
    int filesDone = 0;
    int filesTotal = 0;
    int filesFetched = 0; // over the network in this run, documents included
    int filesFailed = 0;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
    qint64 msLeft = -1; // unknown until some bytes arrived
  };

  ReadyForSea(ManageFile *store, platform::DisplayObject *probeHost, QObject *parent = nullptr);
  ~ReadyForSea() override;

  // Online only. Ends in Surveyed (progress() tells what download() will
  // fetch and its size) or Failed.
  void survey();
  // After survey(), or to go on after a pause.
  void download();
  // Goes on with a run the store holds as under way for the current region;
  // false when there is none.
  bool resume();

  State state() const { return m_state; }
  Progress progress() const;
  // The store names a running chart must keep (the images it shows).
  void setInUse(std::function<QSet<QString>()> inUse) { m_inUse = std::move(inUse); }
  StoreBudget budget() const;

  // What the store says of the current region's last run: whether it was
  // complete, and the day of its newest data ("Sun, Jan 3"), empty if none.
  static bool storedReady(ManageFile *store, QString *dataDate = nullptr);

signals:
  void stateChanged(ReadyForSea::State state);
  void progressed();

private:
  struct File {
    QString name;    // store name
    QString address; // full address
    qint64 size = -1;
    bool done = false;
    bool failed = false;
  };
  struct Document {
    QString name;
    QString address;
    bool posted;
    const DocumentKind *kind;
  };

  void setState(State state);
  void nextDocument();
  void onDocument(platform::HttpReply *reply);
  void planImages();
  void nextHead();
  void nextFile();
  void onFile(platform::HttpReply *reply);
  bool isStoredWhole(const File &file) const;
  void pause();
  void probe();
  void saveState(const QString &phase) const;
  QString statePath() const;
  static bool isConnectionLoss(const platform::HttpReply *reply);

  ManageFile *m_store;
  QPointer<platform::DisplayObject> m_probeHost;
  QPointer<InternetConnection> m_probe;
  QPointer<platform::HttpReply> m_reply;
  std::function<QSet<QString>()> m_inUse;
  State m_state = State::Idle;
  State m_pausedIn = State::Idle;
  QString m_folder;
  QString m_dataDate;
  QList<Document> m_documents;
  int m_document = 0;
  // Documents in the plan and done, also after a resume that fetches none.
  int m_documentCount = 0;
  int m_documentsDone = 0;
  QList<File> m_files;
  int m_head = 0;
  int m_file = 0;
  int m_fetched = 0;
  qint64 m_documentBytes = 0;
  qint64 m_sessionBytes = 0;
  qint64 m_sessionStart = -1;
};

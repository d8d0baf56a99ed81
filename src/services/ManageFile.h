#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

// The offline store: a folder on the device with one sub-folder per region
// ("R" + regionId). Every operation but writeLater() and afterWrites() is
// synchronous and closes its file before it returns. Failures are written as diagnostic lines, never thrown: reads
// of a missing or unreadable file give none, "" or empty bytes.
//
// Names. A relative name's folders are separated by "/". safeName() turns
// one service-given text into one name part: letters, digits, '-', '_', '.'
// and ' ' stay exactly as given; every other character ('/', '\\', ':', '%',
// NUL, control characters, ...) becomes '%' and two upper-case hex digits per
// UTF-8 byte, and a text made only of dots ("." or "..") has its dots
// encoded. Callers pass layer ids and names, date ids and an address's last
// part through it, so such a text cannot leave its folder. As a second line,
// every operation maps each part of the relative name it is given: empty
// parts are dropped (a leading "/" does not make a name absolute), and a part
// that is not already in safe form is encoded as above. No name can reach
// outside the store directory.
//
// Writes are atomic: a file holds either its old or its new content. A write
// that fails (full disk, short write, no rights) keeps the old file. The new
// content is written to a temporary file beside the old one (its name holds
// LEFTOVER_MARK, which no store name can hold since '~' is always encoded),
// synced to disk, renamed over the old name, and the folder synced, so a
// power loss leaves the old or the new content. A temporary file left by a
// process killed before its rename is removed when the store opens.
//
// Ownership: the start-up chain makes one instance per run (inst) as a child
// of its session object.
class ManageFile : public QObject {
  Q_OBJECT
public:
  static inline QPointer<ManageFile> inst;

  explicit ManageFile(QObject *parent = nullptr);

  QString storeDirectory() const { return m_directory; }
  // A store folder that cannot be written is read as it is: every write is
  // then skipped without a word, after one line said so for the whole run.
  static bool isReadOnly();
  // The full path of a relative name, inside the store directory.
  QString fullPath(const QString &name) const;

  bool IsFileExist(const QString &name) const;
  // Returns whether the write went through; callers may ignore it.
  bool saveFile(const QString &name, const QByteArray &bytes);
  // The atomic write of saveFile to a full path, with no diagnostic line
  // (the reason is in *reason): safe on a worker thread.
  static bool writeFile(const QString &path, const QByteArray &bytes, QString *reason);
  // saveFile's write of a full path on the store's own writer thread, one
  // write after another in the order given, so a big file's write (and its
  // sync) holds up neither the screen nor what follows it. The save line is
  // written at once, a failure's line once the write has failed; then
  // landed(whether it went through) runs on the user-interface thread if
  // context is still there. A pending write's temporary file is never taken
  // for a stray image. With accept, the bytes are first checked on the
  // writer thread and the save line waits for the write: bytes it refuses
  // (the reason in its second argument) are not written, and refused(reason)
  // then landed(false) run instead.
  using Accept = std::function<bool(const QByteArray &, QString *)>;
  static void writeLater(const QString &path, const QByteArray &bytes, QObject *context = nullptr,
                         std::function<void(bool)> landed = {}, Accept accept = {},
                         std::function<void(const QString &)> refused = {});
  // Runs step on the user-interface thread once every writeLater() given
  // before has landed (unless context is gone), for a reader of a file that
  // may still be on its way.
  static void afterWrites(QObject *context, std::function<void()> step);
  // The diagnostic lines of saveFile, for a write done elsewhere.
  static void reportSave(const QString &path);
  static void reportWriteError(const QString &error);
  bool saveXMLFile(const QString &name, const std::optional<QDomDocument> &document, const QString &text = QString());
  // The largest file each read takes, as large as the service may send that
  // kind: a file past it reads like a missing one, with a diagnostic line,
  // and is not read into memory.
  static constexpr qint64 MAX_DOCUMENT_BYTES = 8LL * 1024 * 1024;
  static constexpr qint64 MAX_IMAGE_BYTES = 32LL * 1024 * 1024;
  std::optional<QDomDocument> readXmlFile(const QString &name);
  QString readTextFile(const QString &name);
  // An image unless a cap of its own kind is given.
  QByteArray readFile(const QString &name, qint64 maxBytes = MAX_IMAGE_BYTES);
  // Deletes the current region's "images" folder with everything in it.
  void removeDirectory();
  // Deletes every file of the current region's "images" folder whose name is
  // not among keep (relative store names); returns how many went. An online
  // chart load calls it once the load is done, so an image stays stored
  // until the document stops listing it and a failed load loses nothing.
  int removeImagesExcept(const QStringList &keep);

  // "R" + the current regionId, as one safe part.
  static QString regionFolder();
  // A service-given text as one name part (see above).
  static QString safeName(const QString &text);

  static inline const QString LEFTOVER_MARK = QStringLiteral(".~w");
  // A fresh temporary path for a write of path.
  static QString temporaryPath(const QString &path);
  static bool isLeftover(const QString &fileName);

private:
  void removeLeftovers();
  bool writeAtomically(const QString &path, const QByteArray &bytes);
  QString m_directory;
};

#include "ManageFile.h"

#include "XmlDocument.h"

#include "shell/DebugWindow.h"
#include "shell/FlashVariable.h"
#include "shell/Global.h"

#include "platform/AppSettings.h"
#include "platform/BackgroundWork.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>
#include <QThreadPool>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#if !defined(Q_OS_WIN)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#if defined(Q_OS_WIN)
const QString LINE_ENDING = QStringLiteral("\r\n");
#else
const QString LINE_ENDING = QStringLiteral("\n");
#endif

bool isOrdinary(QChar c) { return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.' || c == u' '; }

bool onlyDots(const QString &text) {
  return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'.'; });
}

bool isHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); }

// A part that safeName() could have made: ordinary characters and %XX only.
bool inSafeForm(const QString &part) {
  if (onlyDots(part))
    return false;
  for (qsizetype i = 0; i < part.size(); ++i) {
    QChar c = part.at(i);
    if (c.isSurrogate())
      return false;
    if (c == u'%') {
      if (i + 2 >= part.size() || !isHex(part.at(i + 1)) || !isHex(part.at(i + 2)))
        return false;
      i += 2;
      continue;
    }
    if (!isOrdinary(c))
      return false;
  }
  return true;
}

QString encoded(const QString &text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar c = text.at(i);
    if (!c.isSurrogate() && isOrdinary(c)) {
      out += c;
      continue;
    }
    qsizetype n = (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
    const QByteArray utf8 = text.mid(i, n).toUtf8();
    for (char byte : utf8)
      out += u'%' + QStringLiteral("%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
    i += n - 1;
  }
  return out;
}

// Set by the newest store; read by writes on the writer thread too.
std::atomic<bool> g_readOnly{false};
std::atomic<bool> g_readOnlySaid{false};

} // namespace

bool ManageFile::isReadOnly() { return g_readOnly.load(); }

ManageFile::ManageFile(QObject *parent) : QObject(parent) {
  QString appStorage = platform::AppSettings::storeRoot();
  if (Global::OSMode == Global::ANOROID_OS) {
    m_directory = QDir::cleanPath(appStorage);
    DebugWindow::write(u"MF::initAndroidConfiguration::Cache Path:: " + m_directory + u"\n");
  } else {
    m_directory = QDir::cleanPath(appStorage + u"/../Library/Caches");
    DebugWindow::write(u"MF::initIOSConfiguration::Cache Path:: " + m_directory + u"\n");
  }
  const QFileInfo folder(m_directory);
  g_readOnly = !(folder.isDir() ? folder.isWritable() : QDir().mkpath(m_directory));
  if (g_readOnly) {
    if (!g_readOnlySaid.exchange(true))
      DebugWindow::write(u"MF::readOnly::" + m_directory +
                         u" cannot be written: what it holds is shown, nothing new is kept\n");
    return;
  }
  removeLeftovers();
}

QString ManageFile::safeName(const QString &text) {
  if (onlyDots(text))
    return QString(text).replace(u'.', QStringLiteral("%2E"));
  return encoded(text);
}

QString ManageFile::regionFolder() {
  QString id = FlashVariable::inst ? FlashVariable::inst->regionId : FlashVariable::DEFAULT_REGION_ID;
  return safeName(u"R" + id);
}

QString ManageFile::fullPath(const QString &name) const {
  QStringList parts;
  for (const QString &part : name.split(u'/', Qt::SkipEmptyParts))
    parts << (inSafeForm(part) ? part : safeName(part));
  if (parts.isEmpty())
    return QString();
  return m_directory + u'/' + parts.join(u'/');
}

bool ManageFile::IsFileExist(const QString &name) const {
  QString path = fullPath(name);
  return !path.isEmpty() && QFileInfo(path).isFile();
}

QString ManageFile::temporaryPath(const QString &path) {
  return path + LEFTOVER_MARK + QString::number(QRandomGenerator::global()->generate64(), 36);
}

bool ManageFile::isLeftover(const QString &fileName) { return fileName.contains(LEFTOVER_MARK); }

void ManageFile::removeLeftovers() {
  QDirIterator it(m_directory, {u'*' + LEFTOVER_MARK + u'*'}, QDir::Files | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QString path = it.next();
    if (!isLeftover(it.fileName()))
      continue;
    DebugWindow::write(u"MF::removeLeftover::" + path + u"\n");
    QFile::remove(path);
  }
}

void ManageFile::reportSave(const QString &path) { DebugWindow::write(u"MF::saveFile::source path" + path + u"\n"); }

void ManageFile::reportWriteError(const QString &error) {
  DebugWindow::write(u"MF::onFileWriteError_EH::" + error + u"\n");
}

bool ManageFile::writeAtomically(const QString &path, const QByteArray &bytes) {
  if (g_readOnly)
    return false;
  QString error;
  if (writeFile(path, bytes, &error))
    return true;
  reportWriteError(error);
  return false;
}

bool ManageFile::writeFile(const QString &path, const QByteArray &bytes, QString *reason) {
  auto fail = [reason](const QString &why) {
    if (reason)
      *reason = why;
    return false;
  };
  if (path.isEmpty())
    return fail(QStringLiteral("empty file name"));
  QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath()))
    return fail(u"cannot create the folder " + info.absolutePath());
#if defined(Q_OS_WIN)
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return fail(file.errorString());
#else
  // The new content goes to a file of our own naming beside the old one, is
  // synced, and only then renamed over it: after a crash or a power loss the
  // name holds the old or the new content, and a leftover is cleared at the
  // next start.
  QFile file(temporaryPath(path));
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
    return fail(file.errorString());
#endif
  // A full disk can take a short write and still report success at commit,
  // so every byte is accounted for before the old file is replaced.
  qint64 written = 0;
  while (written < bytes.size()) {
    qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
    if (n <= 0)
      break;
    written += n;
  }
  if (written != bytes.size() || !file.flush()) {
    QString error = file.errorString();
#if defined(Q_OS_WIN)
    file.cancelWriting();
    file.commit();
#else
    file.remove();
#endif
    return fail(error.isEmpty() || error == u"Unknown error" ? QStringLiteral("short write") : error);
  }
#if defined(Q_OS_WIN)
  if (!file.commit())
    return fail(file.errorString());
#else
  if (::fsync(file.handle()) != 0) {
    QString error = QString::fromLocal8Bit(std::strerror(errno));
    file.remove();
    return fail(error);
  }
  file.close();
  if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
    QString error = QString::fromLocal8Bit(std::strerror(errno));
    file.remove();
    return fail(error);
  }
  // The rename itself lasts through a power loss once the folder is synced.
  int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
#endif
  return true;
}

namespace {
// One thread: a later write of the same name lands after an earlier one.
// The pool is the application's child, so a pending write still completes
// when the app closes.
QThreadPool &storeWriter() {
  static QThreadPool *writer = platform::BackgroundWork::makeQueue(QCoreApplication::instance());
  return *writer;
}
} // namespace

void ManageFile::writeLater(const QString &path, const QByteArray &bytes, QObject *context,
                            std::function<void(bool)> landed, Accept accept,
                            std::function<void(const QString &)> refused) {
  if (g_readOnly) {
    // Said once, when the store opened.
    QPointer<QObject> asker(context);
    platform::BackgroundWork::run(storeWriter(), QCoreApplication::instance(),
                                  [asker, landed = std::move(landed)]() -> platform::BackgroundWork::Step {
                                    return [asker, landed] {
                                      if (asker && landed)
                                        landed(false);
                                    };
                                  });
    return;
  }
  // A checked write says it saved only once its bytes have passed.
  if (!accept)
    reportSave(path);
  // The failure's line is written even when the asker is gone.
  QPointer<QObject> asker(context);
  platform::BackgroundWork::run(storeWriter(), QCoreApplication::instance(),
                                [path, bytes, asker, landed = std::move(landed), accept = std::move(accept),
                                 refused = std::move(refused)]() -> platform::BackgroundWork::Step {
                                  QString why;
                                  if (accept && !accept(bytes, &why))
                                    return [why, asker, landed, refused] {
                                      if (asker && refused)
                                        refused(why);
                                      if (asker && landed)
                                        landed(false);
                                    };
                                  QString error;
                                  const bool ok = writeFile(path, bytes, &error);
                                  const bool checked = bool(accept);
                                  return [ok, error, checked, path, asker, landed] {
                                    if (checked)
                                      reportSave(path);
                                    if (!ok)
                                      reportWriteError(error);
                                    if (asker && landed)
                                      landed(ok);
                                  };
                                });
}

void ManageFile::afterWrites(QObject *context, std::function<void()> step) {
  platform::BackgroundWork::run(storeWriter(), context, [step = std::move(step)] { return step; });
}

bool ManageFile::saveFile(const QString &name, const QByteArray &bytes) {
  if (g_readOnly)
    return false;
  QString path = fullPath(name);
  reportSave(path);
  return writeAtomically(path, bytes);
}

bool ManageFile::saveXMLFile(const QString &name, const std::optional<QDomDocument> &document, const QString &text) {
  QString content;
  if (!text.isEmpty()) {
    content = text;
  } else if (document) {
    // The document's own declaration is replaced by ours.
    QDomDocument copy = document->cloneNode(true).toDocument();
    for (QDomNode node = copy.firstChild(); !node.isNull();) {
      QDomNode next = node.nextSibling();
      if (node.isProcessingInstruction() && node.toProcessingInstruction().target() == u"xml")
        copy.removeChild(node);
      node = next;
    }
    QString body = copy.toString(2);
    while (body.endsWith(u'\n'))
      body.chop(1);
    content = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") + body;
    content.replace(u'\n', LINE_ENDING);
  }
  return writeAtomically(fullPath(name), content.toUtf8());
}

namespace {
// The whole file at path when it exists and holds at most maxBytes; the
// size is checked before and while reading, as the file may grow meanwhile.
std::optional<QByteArray> readCapped(const QString &path, qint64 maxBytes) {
  if (path.isEmpty() || !QFileInfo(path).isFile())
    return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    DebugWindow::write(u"MF::onFileReadError_EH::" + file.errorString() + u"\n");
    return std::nullopt;
  }
  QByteArray bytes;
  if (file.size() <= maxBytes)
    bytes = file.read(maxBytes + 1);
  if (file.size() > maxBytes || bytes.size() > maxBytes) {
    DebugWindow::write(u"MF::readTooLarge::" + path + u" holds " +
                       QString::number(std::max(file.size(), qint64(bytes.size()))) + u" bytes, over " +
                       QString::number(maxBytes) + u"\n");
    return std::nullopt;
  }
  return bytes;
}
} // namespace

std::optional<QDomDocument> ManageFile::readXmlFile(const QString &name) {
  QString path = fullPath(name);
  DebugWindow::write(u"MF::readXmlFile::1::" + path + u"\n");
  std::optional<QByteArray> bytes = readCapped(path, MAX_DOCUMENT_BYTES);
  if (!bytes)
    return std::nullopt;
  return xmldoc::parse(*bytes);
}

QString ManageFile::readTextFile(const QString &name) {
  QString path = fullPath(name);
  DebugWindow::write(u"MF::readTextFile::1::" + path + u"\n");
  QString text;
  if (std::optional<QByteArray> bytes = readCapped(path, MAX_DOCUMENT_BYTES))
    text = QString::fromUtf8(*bytes);
  DebugWindow::write(u"MF::readTextFile::2::" + QString::number(text.size()) + u"\n");
  return text;
}

QByteArray ManageFile::readFile(const QString &name, qint64 maxBytes) {
  QString path = fullPath(name);
  DebugWindow::write(u"MF::readFile::" + path + u"\n");
  QByteArray bytes("");
  if (std::optional<QByteArray> read = readCapped(path, maxBytes))
    bytes = *read;
  DebugWindow::write(u"MF::readFile::_byteArray.length::" + QString::number(bytes.size()) + u"\n");
  return bytes;
}

void ManageFile::removeDirectory() {
  QString images = fullPath(regionFolder() + u"/images");
  DebugWindow::write(u"MF::removeDirectory::" + images + u"\n");
  QDir dir(images);
  if (dir.exists() && !g_readOnly)
    dir.removeRecursively();
  QString last = images;
  const QFileInfoList entries =
      QDir(m_directory).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  for (const QFileInfo &entry : entries) {
    DebugWindow::write(u"MF::Exists::" + entry.filePath() + u"\n");
    last = entry.filePath();
  }
  DebugWindow::write(u"MF::removeDirectory::" + last + u"\n");
}

int ManageFile::removeImagesExcept(const QStringList &keep) {
  if (g_readOnly)
    return 0;
  QString images = fullPath(regionFolder() + u"/images");
  QSet<QString> kept;
  for (const QString &name : keep) {
    QString path = fullPath(name);
    if (QFileInfo(path).absolutePath() == images)
      kept.insert(QFileInfo(path).fileName());
  }
  int removed = 0;
  const QFileInfoList files = QDir(images).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo &file : files) {
    // A temporary file is a write still under way (writeLater); one left by
    // a killed process goes when the store next opens.
    if (kept.contains(file.fileName()) || isLeftover(file.fileName()))
      continue;
    DebugWindow::write(u"MF::removeImage::" + file.filePath() + u"\n");
    removed += QFile::remove(file.filePath());
  }
  return removed;
}

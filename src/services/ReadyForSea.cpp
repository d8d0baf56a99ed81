#include "ReadyForSea.h"

#include "DocumentKind.h"
#include "ImageDecode.h"
#include "InternetConnection.h"
#include "ManageFile.h"
#include "MapRequest.h"
#include "Paths.h"
#include "XmlDocument.h"

#include "shell/DebugWindow.h"
#include "shell/FlashVariable.h"
#include "shell/Global.h"

#include "platform/AppSettings.h"
#include "platform/Clock.h"
#include "platform/Http.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

using platform::Http;
using platform::HttpReply;

namespace {
QString regionId() { return FlashVariable::inst ? FlashVariable::inst->regionId : FlashVariable::DEFAULT_REGION_ID; }

// The day of the newest sea-surface temperature date a map-data document
// lists, as the badge writes it.
QString newestDay(const QDomDocument &document) {
  QDate newest;
  QDomElement list = document.documentElement().firstChildElement(QStringLiteral("sstlayers"));
  for (QDomElement e = list.firstChildElement(QStringLiteral("date")); !e.isNull();
       e = e.nextSiblingElement(QStringLiteral("date"))) {
    QDate d = QLocale::c().toDate(e.text().simplified(), QStringLiteral("ddd, MMM dd yyyy"));
    if (!d.isValid())
      d = QDate::fromString(e.attribute(QStringLiteral("id")), QStringLiteral("yyyyMMdd"));
    if (d.isValid() && (!newest.isValid() || d > newest))
      newest = d;
  }
  return newest.isValid() ? QLocale::c().toString(newest, QStringLiteral("ddd, MMM d")) : QString();
}

const QString SURVEYED = QStringLiteral("surveyed");
const QString DOWNLOADING = QStringLiteral("downloading");
const QString DONE = QStringLiteral("done");
const QString INCOMPLETE = QStringLiteral("incomplete");
} // namespace

ReadyForSea::ReadyForSea(ManageFile *store, platform::DisplayObject *probeHost, QObject *parent) :
    QObject(parent), m_store(store), m_probeHost(probeHost) {
  setObjectName(QStringLiteral("ReadyForSea"));
}

ReadyForSea::~ReadyForSea() {
  if (m_probe)
    m_probe->removeFromParentAndDelete();
}

StoreBudget ReadyForSea::budget() const { return StoreBudget(m_store, platform::AppSettings::storeBudgetBytes()); }

ReadyForSea::Progress ReadyForSea::progress() const {
  Progress p;
  p.filesTotal = int(m_documentCount + m_files.size());
  p.filesDone = m_documentsDone;
  p.bytesTotal = p.bytesDone = m_documentBytes;
  p.filesFetched = m_fetched;
  for (const File &f : m_files) {
    p.bytesTotal += std::max<qint64>(f.size, 0);
    if (f.done) {
      ++p.filesDone;
      p.bytesDone += std::max<qint64>(f.size, 0);
    }
    if (f.failed)
      ++p.filesFailed;
  }
  const qint64 elapsed = m_sessionStart < 0 ? 0 : platform::Clock::instance().now() - m_sessionStart;
  if (m_sessionBytes > 0 && elapsed > 0)
    p.msLeft = qint64(std::ceil(double(p.bytesTotal - p.bytesDone) * double(elapsed) / double(m_sessionBytes)));
  return p;
}

void ReadyForSea::setState(State state) {
  if (m_state == state)
    return;
  m_state = state;
  emit stateChanged(state);
}

QString ReadyForSea::statePath() const { return m_folder + u'/' + STATE_FILENAME; }

void ReadyForSea::survey() {
  if (!m_store || Global::OfflineMode || m_state == State::Surveying || m_state == State::Downloading)
    return;
  m_folder = ManageFile::regionFolder();
  m_files.clear();
  m_document = m_head = m_file = m_fetched = 0;
  m_documentBytes = m_sessionBytes = 0;
  m_sessionStart = platform::Clock::instance().now();
  m_documents = {
      {m_folder + u'/' + Paths::OFFLINE_MAP_REQUEST_FILENAME, Paths::MAPDATA_REQUEST_PAGE(), true,
       &DocumentKind::mapData()},
      {m_folder + u'/' + Paths::OFFLINE_TIDEDATA_SERVICE_FILENAME, Paths::TIDEDATA_REQUEST_PAGE(), true,
       &DocumentKind::tideData()},
      {m_folder + u'/' + Paths::OFFLINE_REPORTS_SERVICE_FILENAME, Paths::REPORTS_REQUEST_PAGE(), true,
       &DocumentKind::reports()},
      {m_folder + u'/' + Paths::OFFLINE_HELP_SERVICE_FILENAME, Paths::HELP_REQUEST_PAGE(), false,
       &DocumentKind::help()},
  };
  m_documentCount = int(m_documents.size());
  m_documentsDone = 0;
  setState(State::Surveying);
  nextDocument();
}

void ReadyForSea::nextDocument() {
  if (m_document >= m_documents.size()) {
    planImages();
    return;
  }
  const Document &d = m_documents[m_document];
  Http::FormFields fields;
  if (d.posted)
    fields = {{QStringLiteral("regionid"), regionId()}};
  m_reply = Http::post(Http::toUrl(d.address), fields, {}, this);
  connect(m_reply, &HttpReply::finished, this, [this, reply = m_reply.data()] { onDocument(reply); });
}

void ReadyForSea::onDocument(HttpReply *reply) {
  reply->deleteLater();
  m_reply = nullptr;
  if (!reply->ok()) {
    DebugWindow::write(u"\nReadyForSea::onDocument::" + reply->errorString());
    if (isConnectionLoss(reply))
      return pause();
    return setState(State::Failed);
  }
  ++m_fetched;
  const Document &d = m_documents[m_document];
  QString why;
  std::optional<QDomDocument> document = xmldoc::parse(reply->body(), &why);
  if (!document || !d.kind->accepts(*document, &why)) {
    DebugWindow::write(u"\nReadyForSea::onDocument::" + why + u" :: " + Http::displayAddress(reply->url()));
    return setState(State::Failed);
  }
  m_store->saveXMLFile(d.name, document);
  m_documentBytes += reply->body().size();
  m_sessionBytes += reply->body().size();
  ++m_document;
  ++m_documentsDone;
  emit progressed();
  nextDocument();
}

void ReadyForSea::planImages() {
  std::optional<QDomDocument> map = m_store->readXmlFile(m_documents[0].name);
  std::optional<QDomDocument> reports = m_store->readXmlFile(m_documents[2].name);
  QSet<QString> seen;
  int named = 0;
  auto add = [&](const QString &name, const QString &address) {
    if (name.isEmpty() || address.isEmpty() || seen.contains(name))
      return;
    if (++named > MAX_FILES)
      return;
    seen.insert(name);
    m_files.append({name, address});
  };
  if (map) {
    m_dataDate = newestDay(*map);
    for (const MapRequest::ImageFile &f : MapRequest::imageFiles(*map))
      add(f.storeName, f.address);
  }
  if (reports) {
    QDomElement root = reports->documentElement();
    for (QDomElement item = root.firstChildElement(QStringLiteral("item")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("item"))) {
      QDomElement images = item.firstChildElement(QStringLiteral("images"));
      for (QDomElement image = images.firstChildElement(QStringLiteral("image")); !image.isNull();
           image = image.nextSiblingElement(QStringLiteral("image"))) {
        // Named as the report-picture loader names it.
        const QString address = image.text().trimmed();
        const QString file = address.mid(address.lastIndexOf(u'/') + 1);
        if (!file.isEmpty())
          add(m_folder + u"/html_images/" + ManageFile::safeName(file), address);
      }
    }
  }
  if (named > MAX_FILES)
    DebugWindow::write(
        QStringLiteral("\nReadyForSea::planImages::%1 images named, the first %2 planned").arg(named).arg(MAX_FILES));
  nextHead();
}

void ReadyForSea::nextHead() {
  if (m_head >= m_files.size()) {
    saveState(SURVEYED);
    setState(State::Surveyed);
    emit progressed();
    return;
  }
  platform::HttpOptions options;
  options.maxBytes = ManageFile::MAX_IMAGE_BYTES;
  m_reply = Http::head(Http::toUrl(m_files[m_head].address), options, this);
  connect(m_reply, &HttpReply::finished, this, [this, reply = m_reply.data()] {
    reply->deleteLater();
    m_reply = nullptr;
    if (!reply->ok() && isConnectionLoss(reply))
      return pause();
    // A file the service does not size is sized by its download.
    m_files[m_head].size = reply->ok() ? reply->headLength() : -1;
    ++m_head;
    nextHead();
  });
}

void ReadyForSea::download() {
  if (m_state != State::Surveyed && m_state != State::Paused && m_state != State::NoRoom)
    return;
  if (m_state == State::Paused && m_pausedIn == State::Surveying)
    return;
  qint64 needed = 0;
  QSet<QString> keep = m_inUse ? m_inUse() : QSet<QString>();
  for (const File &f : m_files)
    if (!f.done && !isStoredWhole(f))
      needed += std::max<qint64>(f.size, 0) - std::max<qint64>(QFileInfo(m_store->fullPath(f.name)).size(), 0);
  StoreBudget store = budget();
  if (!store.makeRoom(std::max<qint64>(needed, 0), m_folder, keep)) {
    DebugWindow::write(u"\nReadyForSea::download::no room for " + QString::number(needed) + u" bytes within " +
                       QString::number(store.budget()));
    return setState(State::NoRoom);
  }
  if (m_sessionStart < 0)
    m_sessionStart = platform::Clock::instance().now();
  saveState(DOWNLOADING);
  setState(State::Downloading);
  nextFile();
}

bool ReadyForSea::isStoredWhole(const File &file) const {
  QFileInfo info(m_store->fullPath(file.name));
  if (!info.exists() || info.size() == 0 || (file.size >= 0 && info.size() != file.size))
    return false;
  return !imagedecode::decode(m_store->readFile(file.name)).isNull();
}

void ReadyForSea::nextFile() {
  if (m_state != State::Downloading)
    return;
  while (m_file < m_files.size() && (m_files[m_file].done || m_files[m_file].failed))
    ++m_file;
  if (m_file < m_files.size() && isStoredWhole(m_files[m_file])) {
    m_files[m_file].done = true;
    m_files[m_file].size = QFileInfo(m_store->fullPath(m_files[m_file].name)).size();
    saveState(DOWNLOADING);
    emit progressed();
    // From the event loop, so a long run of stored files does not block the screen.
    platform::Clock::delay(0, this, [this] { nextFile(); });
    return;
  }
  if (m_file >= m_files.size()) {
    const bool whole = std::none_of(m_files.cbegin(), m_files.cend(), [](const File &f) { return f.failed; });
    saveState(whole ? DONE : INCOMPLETE);
    const Progress p = progress();
    DebugWindow::write(QStringLiteral("\nReadyForSea::nextFile::%1 of %2 files, %3 bytes, %4 fetched, in %5 ms")
                           .arg(p.filesDone)
                           .arg(p.filesTotal)
                           .arg(p.bytesDone)
                           .arg(p.filesFetched)
                           .arg(platform::Clock::instance().now() - m_sessionStart));
    setState(whole ? State::Done : State::Incomplete);
    emit progressed();
    return;
  }
  platform::HttpOptions options;
  options.maxBytes = ManageFile::MAX_IMAGE_BYTES;
  m_reply = Http::get(Http::toUrl(m_files[m_file].address), options, this);
  connect(m_reply, &HttpReply::finished, this, [this, reply = m_reply.data()] { onFile(reply); });
}

void ReadyForSea::onFile(HttpReply *reply) {
  reply->deleteLater();
  m_reply = nullptr;
  File &file = m_files[m_file];
  if (!reply->ok()) {
    DebugWindow::write(u"\nReadyForSea::onFile::" + reply->errorString());
    if (isConnectionLoss(reply))
      return pause();
    file.failed = true;
    return nextFile();
  }
  ++m_fetched;
  const QByteArray bytes = reply->body();
  m_sessionBytes += bytes.size();
  QString why;
  if (imagedecode::decode(bytes, &why).isNull()) {
    DebugWindow::write(u"\nReadyForSea::onFile::" + why + u" :: " + Http::displayAddress(reply->url()));
    file.failed = true;
    return nextFile();
  }
  // The same address may stand for more than one stored file (today's
  // layer image is also its family's newest date): one fetch serves all.
  QList<int> targets;
  for (int i = m_file; i < m_files.size(); ++i)
    if (i == m_file || (!m_files[i].done && !m_files[i].failed && m_files[i].address == file.address))
      targets << i;
  for (int i = 0; i < targets.size(); ++i) {
    m_files[targets[i]].size = bytes.size();
    const bool last = i == targets.size() - 1;
    ManageFile::writeLater(m_store->fullPath(m_files[targets[i]].name), bytes, this,
                           [this, index = targets[i], last](bool landed) {
                             (landed ? m_files[index].done : m_files[index].failed) = true;
                             if (!last)
                               return;
                             saveState(DOWNLOADING);
                             emit progressed();
                             nextFile();
                           });
  }
}

bool ReadyForSea::isConnectionLoss(const HttpReply *reply) {
  using E = HttpReply::Error;
  return reply->error() == E::Network || reply->error() == E::Timeout || reply->error() == E::Truncated;
}

void ReadyForSea::pause() {
  m_pausedIn = m_state;
  setState(State::Paused);
  platform::Clock::delay(RETRY_MS, this, [this] { probe(); });
}

void ReadyForSea::probe() {
  if (m_state != State::Paused)
    return;
  InternetConnection::start(m_probe, m_probeHost, this, [this](bool available) {
    if (m_state != State::Paused)
      return;
    if (!available) {
      platform::Clock::delay(RETRY_MS, this, [this] { probe(); });
      return;
    }
    if (m_pausedIn == State::Surveying) {
      setState(State::Surveying);
      if (m_document < m_documents.size())
        nextDocument();
      else
        nextHead();
      return;
    }
    setState(State::Downloading);
    nextFile();
  });
}

void ReadyForSea::saveState(const QString &phase) const {
  QDomDocument document;
  QDomElement root = document.createElement(QStringLiteral("seaready"));
  root.setAttribute(QStringLiteral("state"), phase);
  root.setAttribute(QStringLiteral("date"), m_dataDate);
  root.setAttribute(QStringLiteral("documentbytes"), QString::number(m_documentBytes));
  root.setAttribute(QStringLiteral("documents"), QString::number(m_documentsDone));
  document.appendChild(root);
  for (const File &f : m_files) {
    QDomElement e = document.createElement(QStringLiteral("file"));
    e.setAttribute(QStringLiteral("name"), f.name);
    e.setAttribute(QStringLiteral("address"), f.address);
    e.setAttribute(QStringLiteral("size"), QString::number(f.size));
    if (f.done)
      e.setAttribute(QStringLiteral("done"), QStringLiteral("true"));
    root.appendChild(e);
  }
  m_store->saveXMLFile(statePath(), document);
}

bool ReadyForSea::resume() {
  if (!m_store || m_state == State::Downloading || m_state == State::Surveying)
    return false;
  m_folder = ManageFile::regionFolder();
  std::optional<QDomDocument> stored = m_store->readXmlFile(statePath());
  if (!stored)
    return false;
  QDomElement root = stored->documentElement();
  if (root.tagName() != u"seaready" || root.attribute(QStringLiteral("state")) != DOWNLOADING)
    return false;
  m_documents.clear();
  m_document = m_file = m_fetched = 0;
  m_head = 0;
  m_files.clear();
  m_sessionBytes = 0;
  m_sessionStart = -1;
  m_dataDate = root.attribute(QStringLiteral("date"));
  m_documentBytes = root.attribute(QStringLiteral("documentbytes")).toLongLong();
  m_documentCount = m_documentsDone = root.attribute(QStringLiteral("documents")).toInt();
  const QString prefix = m_folder + u'/';
  for (QDomElement e = root.firstChildElement(QStringLiteral("file")); !e.isNull();
       e = e.nextSiblingElement(QStringLiteral("file"))) {
    File f{e.attribute(QStringLiteral("name")), e.attribute(QStringLiteral("address")),
           e.attribute(QStringLiteral("size")).toLongLong(), e.attribute(QStringLiteral("done")) == u"true"};
    // A state file only ever names files of its own region.
    if (!f.name.startsWith(prefix) || f.name.contains(QStringLiteral("..")) ||
        !Http::isWebAddress(Http::toUrl(f.address)))
      continue;
    // Done once is not taken on trust: the file must still be whole.
    f.done = f.done && isStoredWhole(f);
    m_head++;
    m_files.append(f);
  }
  m_state = State::Surveyed;
  download();
  return true;
}

bool ReadyForSea::storedReady(ManageFile *store, QString *dataDate) {
  if (!store)
    return false;
  const QString path = ManageFile::regionFolder() + u'/' + STATE_FILENAME;
  if (!store->IsFileExist(path))
    return false;
  std::optional<QDomDocument> stored = store->readXmlFile(path);
  if (!stored || stored->documentElement().attribute(QStringLiteral("state")) != DONE)
    return false;
  if (dataDate)
    *dataDate = stored->documentElement().attribute(QStringLiteral("date"));
  return true;
}

#include "breaks/BreaksStore.h"

#include "breaks/BreaksFile.h"
#include "breaks/FrontDetector.h"
#include "breaks/SstDecode.h"
#include "platform/BackgroundWork.h"
#include "services/ManageFile.h"

#include <QImage>

BreaksStore::BreaksStore(QObject *parent) : QObject(parent) { m_pool.setMaxThreadCount(1); }

BreaksStore::~BreaksStore() { m_pool.waitForDone(); }

QString BreaksStore::breaksName(const QString &imageName) {
  const int slash = imageName.lastIndexOf(u'/');
  const QString folder = slash < 0 ? QString() : imageName.left(slash);
  const int up = folder.lastIndexOf(u'/');
  const QString region = up < 0 ? QString() : folder.left(up);
  return (region.isEmpty() ? QString() : region + u'/') + u"breaks/" + imageName.mid(slash + 1) + u".breaks";
}

void BreaksStore::request(const QString &imageName, double first, double last, const ChartScale &scale) {
  // A date image just loaded may still be on its way to the store.
  ManageFile::afterWrites(this, [this, imageName, first, last, scale] { compute(imageName, first, last, scale); });
}

void BreaksStore::compute(const QString &imageName, double first, double last, const ChartScale &scale) {
  const QByteArray image = ManageFile::inst ? ManageFile::inst->readFile(imageName) : QByteArray();
  if (image.isEmpty()) {
    QMetaObject::invokeMethod(
        this, [this, imageName] { emit ready(imageName, {}); }, Qt::QueuedConnection);
    return;
  }
  const QByteArray digest = breaksfile::digest(image, first, last);
  if (const auto kept =
          breaksfile::decode(ManageFile::inst->readFile(breaksName(imageName), breaksfile::MAX_FILE_BYTES), digest)) {
    QMetaObject::invokeMethod(
        this, [this, imageName, fronts = *kept] { emit ready(imageName, fronts); }, Qt::QueuedConnection);
    return;
  }
  platform::BackgroundWork::run(
      m_pool, this, [this, imageName, image, digest, first, last, scale]() -> platform::BackgroundWork::Step {
        std::vector<Front> fronts;
        const QImage decoded = QImage::fromData(image);
        if (!decoded.isNull())
          fronts = FrontDetector().detect(sstdecode::decode(decoded, first, last), scale);
        // this is only captured for the step, which runs on its own thread.
        return [this, imageName, digest, fronts = std::move(fronts)] { finish(imageName, digest, fronts); };
      });
}

void BreaksStore::finish(const QString &imageName, const QByteArray &digest, const std::vector<Front> &fronts) {
  ++m_computed;
  if (ManageFile::inst)
    ManageFile::inst->saveFile(breaksName(imageName), breaksfile::encode(digest, fronts));
  emit ready(imageName, fronts);
}

#include "ImageDecode.h"

#include <QBuffer>
#include <QImageReader>

namespace imagedecode {

QImage decode(const QByteArray &bytes, QString *error) { return decode(bytes, error, QSize()); }

QImage decode(const QByteArray &bytes, QString *error, QSize maxSize, Budget *budget) {
  auto fail = [error](const QString &why) {
    if (error)
      *error = why;
    return QImage();
  };
  if (bytes.isEmpty())
    return fail(QStringLiteral("no bytes"));
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  QSize size = reader.size();
  if (!size.isValid())
    return fail(reader.errorString().isEmpty() ? QStringLiteral("not an image") : reader.errorString());
  if (size.width() > MAX_SIDE || size.height() > MAX_SIDE || qint64(size.width()) * size.height() > MAX_PIXELS)
    return fail(QStringLiteral("picture of %1 x %2 pixels is over the limit").arg(size.width()).arg(size.height()));
  QSize target = size;
  if (maxSize.isValid() && (size.width() > maxSize.width() || size.height() > maxSize.height())) {
    target = size.scaled(maxSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    reader.setScaledSize(target);
  }
  const qint64 decoded = qint64(target.width()) * target.height() * 4;
  if (budget && !budget->take(decoded))
    return fail(QStringLiteral("picture of %1 x %2 pixels is over what is left of the budget (%3 of %4 MiB)")
                    .arg(target.width())
                    .arg(target.height())
                    .arg((budget->limit() - budget->used()) >> 20)
                    .arg(budget->limit() >> 20));
  QImage image = reader.read();
  if (image.isNull())
    return fail(reader.errorString());
  return image;
}

} // namespace imagedecode

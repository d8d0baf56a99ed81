#include "ImageDecode.h"

#include <QBuffer>
#include <QImageReader>

namespace imagedecode {

QImage decode(const QByteArray &bytes, QString *error) {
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
  QImage image = reader.read();
  if (image.isNull())
    return fail(reader.errorString());
  return image;
}

} // namespace imagedecode

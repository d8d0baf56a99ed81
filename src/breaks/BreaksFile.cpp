#include "breaks/BreaksFile.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>

namespace breaksfile {
namespace {
constexpr quint32 MAGIC = 0x46434252; // "FCBR"
// 2: weak slopes are no longer breaks; files of 1 are found again.
// 3: a chart across the equator or the meridian of 0 was measured on a wrong
// scale; files of 2 are found again.
constexpr quint32 VERSION = 3;
// Far above any image's fronts; a damaged count must not allocate gigabytes.
constexpr quint32 MAX_POINTS = 4'000'000;
} // namespace

QByteArray digest(const QByteArray &imageBytes, double first, double last) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(imageBytes);
  hash.addData(QByteArray(QByteArray::number(first, 'g', 17) + ' ' + QByteArray::number(last, 'g', 17)));
  return hash.result();
}

QByteArray encode(const QByteArray &digest, const std::vector<Front> &fronts) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_6_0);
  out << MAGIC << VERSION << digest << quint32(fronts.size());
  for (const Front &f : fronts) {
    out << f.lengthPx << f.deltaF << f.gradientFPerNm << quint32(f.points.size());
    for (const QPointF &p : f.points)
      out << float(p.x()) << float(p.y());
  }
  return bytes;
}

std::optional<std::vector<Front>> decode(const QByteArray &bytes, const QByteArray &digest) {
  QDataStream in(bytes);
  in.setVersion(QDataStream::Qt_6_0);
  quint32 magic = 0, version = 0, count = 0;
  QByteArray stored;
  in >> magic >> version >> stored >> count;
  if (in.status() != QDataStream::Ok || magic != MAGIC || version != VERSION || stored != digest)
    return std::nullopt;
  std::vector<Front> fronts;
  quint32 points = 0;
  for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
    Front f;
    quint32 n = 0;
    in >> f.lengthPx >> f.deltaF >> f.gradientFPerNm >> n;
    points += n;
    if (points > MAX_POINTS || n > MAX_POINTS)
      return std::nullopt;
    f.points.reserve(n);
    for (quint32 k = 0; k < n && in.status() == QDataStream::Ok; ++k) {
      float x = 0, y = 0;
      in >> x >> y;
      f.points.emplace_back(x, y);
    }
    fronts.push_back(std::move(f));
  }
  if (in.status() != QDataStream::Ok || !in.atEnd())
    return std::nullopt;
  return fronts;
}
} // namespace breaksfile

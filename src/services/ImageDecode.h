#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Decoding of service images with limits of our own: the environment can
// lift Qt's allocation limit, so the size a picture claims is checked before
// any pixel is decoded.
namespace imagedecode {
constexpr int MAX_SIDE = 16384;
constexpr qint64 MAX_PIXELS = 32LL * 1024 * 1024;
// A null image on failure, with the reason in *error.
QImage decode(const QByteArray &bytes, QString *error = nullptr);

// The decoded bytes a set of pictures may hold together (the pictures of
// the written reports, the frames of an animation): memory then follows the
// budget, not the count of pictures a document names.
class Budget {
public:
  explicit Budget(qint64 bytes) : m_limit(bytes) {}
  // Takes n bytes when they fit.
  bool take(qint64 n) {
    if (n > m_limit - m_used)
      return false;
    m_used += n;
    return true;
  }
  qint64 used() const { return m_used; }
  qint64 limit() const { return m_limit; }

private:
  qint64 m_limit;
  qint64 m_used = 0;
};

// Decodes at most at maxSize (proportions kept, by the reader's scaled
// decoding), so a picture never takes more memory than the size it is shown
// at; an invalid maxSize decodes at full size. With a budget, a picture whose
// decoded bytes do not fit in what is left fails.
QImage decode(const QByteArray &bytes, QString *error, QSize maxSize, Budget *budget = nullptr);
} // namespace imagedecode

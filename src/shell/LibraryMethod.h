#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

namespace platform {
class DisplayObject;
}

// The icon library: icon names used in the service's documents, mapped to
// pictures. Every getUI() gives a new container with a new copy of the
// picture, so no two markers share one.
//
// Ownership: the start-up chain makes one instance per run (inst); the
// containers getUI() returns belong to the caller.
class LibraryMethod : public QObject {
  Q_OBJECT
public:
  static inline QPointer<LibraryMethod> inst;

  explicit LibraryMethod(QObject *parent = nullptr);

  // Stores a picture under name, replacing any earlier one: a bitmap, or an
  // SVG document (drawn as vectors, so it stays sharp at any scale).
  void addUI(const QString &name, const QImage &image);
  void addSvgUI(const QString &name, const QByteArray &svg);
  // A new container holding a new copy of the picture, its top-left corner at
  // the container's origin; an empty container for an unknown name.
  platform::DisplayObject *getUI(const QString &name) const;
  bool contains(const QString &name) const { return m_pictures.contains(name); }
  QStringList names() const { return m_order; }

private:
  struct Picture {
    QImage image;
    QByteArray svg;
  };
  QHash<QString, Picture> m_pictures;
  QStringList m_order;
};

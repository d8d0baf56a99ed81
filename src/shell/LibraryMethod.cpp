/*
 * Stores pictures by name and wraps a fresh copy in a container for getUI(). A repeated name
 * replaces its picture but keeps its first place in names(). An entry with SVG data is drawn from
 * that; otherwise its bitmap is used.
 */
#include "LibraryMethod.h"

#include "platform/DisplayObject.h"

#include <QPainter>
#include <QSvgRenderer>

#include <memory>

LibraryMethod::LibraryMethod(QObject *parent) : QObject(parent) {}

void LibraryMethod::addUI(const QString &name, const QImage &image) {
  if (!m_pictures.contains(name))
    m_order << name;
  // A deep copy: the caller's image may change afterwards.
  m_pictures.insert(name, Picture{image.copy(), QByteArray()});
}

void LibraryMethod::addSvgUI(const QString &name, const QByteArray &svg) {
  if (!m_pictures.contains(name))
    m_order << name;
  m_pictures.insert(name, Picture{QImage(), QByteArray(svg.constData(), svg.size())});
}

platform::DisplayObject *LibraryMethod::getUI(const QString &name) const {
  auto *container = new platform::DisplayObject;
  container->setName(name);
  auto it = m_pictures.constFind(name);
  if (it == m_pictures.constEnd())
    return container;
  if (!it->svg.isEmpty()) {
    // The painter callback shares the renderer, so it outlives this call for as long as the
    // callback is kept.
    auto renderer = std::make_shared<QSvgRenderer>(it->svg);
    if (!renderer->isValid())
      return container;
    auto *picture = new platform::DisplayObject(container);
    QRectF box(QPointF(0, 0), QSizeF(renderer->defaultSize()));
    picture->setBackgroundPainter([renderer, box](QPainter *painter) { renderer->render(painter, box); }, box);
    return container;
  }
  new platform::Bitmap(it->image.copy(), container);
  return container;
}

#include "Assets.h"

#include "DevicePixels.h"
#include "TextField.h"

#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace platform {

namespace {

QString g_searchPath = QStringLiteral(":/layout");

// A picture's rasters by the device scale they were drawn at. Panels are
// repainted every frame; drawing their vectors each time costs more than the
// rest of a frame, so each scale is rasterised once and blitted.
class Rasters {
public:
  Rasters(std::shared_ptr<QSvgRenderer> renderer, const QRectF &bounds) :
      m_renderer(std::move(renderer)), m_bounds(bounds) {}
  void paint(QPainter *painter);

private:
  struct Raster {
    qreal sx, sy;
    QRect device;
    QImage image;
  };
  // A window and a screenshot of another size each keep theirs; a zoom
  // passes through many scales, so only the latest few are kept.
  static constexpr int KEPT = 3;
  // Larger rasters are drawn as vectors: a window-sized picture would hold
  // megabytes for what is mostly an invisible background.
  static constexpr qint64 MAX_PIXELS = 1024 * 1024;
  std::shared_ptr<QSvgRenderer> m_renderer;
  QRectF m_bounds;
  std::vector<Raster> m_rasters;
};

void Rasters::paint(QPainter *painter) {
  const QTransform t = platform::deviceTransform(painter);
  // Scaled, mirrored or turned by quarter turns (the zoom control stands
  // upright): the raster maps onto whole device pixels. Any other turn is
  // drawn as vectors.
  // Turns are computed in floating point: a quarter turn leaves cosines of
  // 1e-16, not 0.
  auto zero = [&t](qreal v) { return std::abs(v) <= 1e-9 * (std::abs(t.m11()) + std::abs(t.m12())); };
  qreal sx = 0, sy = 0;
  bool turned = false;
  if (t.type() < QTransform::TxProject && zero(t.m12()) && zero(t.m21()))
    sx = std::abs(t.m11()), sy = std::abs(t.m22());
  else if (t.type() < QTransform::TxProject && zero(t.m11()) && zero(t.m22()))
    sx = std::abs(t.m12()), sy = std::abs(t.m21()), turned = true;
  QRect device;
  if (sx > 0 && sy > 0) {
    device = QRect(int(std::floor(m_bounds.left() * sx)) - 1, int(std::floor(m_bounds.top() * sy)) - 1, 0, 0);
    device.setRight(int(std::ceil(m_bounds.right() * sx)));
    device.setBottom(int(std::ceil(m_bounds.bottom() * sy)));
  }
  if (sx <= 0 || sy <= 0 || qint64(device.width()) * device.height() > MAX_PIXELS) {
    m_renderer->render(painter, QStringLiteral("picture"), m_bounds);
    return;
  }
  auto it =
      std::find_if(m_rasters.begin(), m_rasters.end(), [sx, sy](const Raster &r) { return r.sx == sx && r.sy == sy; });
  if (it == m_rasters.end()) {
    QImage image(device.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    p.translate(-device.left(), -device.top());
    p.scale(sx, sy);
    m_renderer->render(&p, QStringLiteral("picture"), m_bounds);
    p.end();
    if (int(m_rasters.size()) >= KEPT)
      m_rasters.erase(m_rasters.begin());
    m_rasters.push_back({sx, sy, device, std::move(image)});
    it = m_rasters.end() - 1;
  }
  // Raster pixels to device pixels: the turn and mirroring stay, the scale
  // is in the raster, the offset is rounded as a blit's would be.
  const QTransform place(turned ? 0 : t.m11() / sx, turned ? t.m12() / sx : 0, turned ? t.m21() / sy : 0,
                         turned ? 0 : t.m22() / sy, std::round(t.dx()), std::round(t.dy()));
  painter->save();
  painter->setWorldTransform(fromDevicePixels(painter, place));
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter->drawImage(it->device.topLeft(), it->image);
  painter->restore();
}

struct Picture {
  std::shared_ptr<QSvgRenderer> renderer;
  QRectF bounds;
  std::shared_ptr<Rasters> rasters;
  bool isNull() const { return !renderer; }
};

struct FieldLayout {
  QRectF box;
  TextFormat format;
  TextField::AutoSize autoSize = TextField::None;
  bool multiline = false, wrap = false, input = false, password = false;
  QString text;
};

struct Node {
  QString name;
  QPointF pos;
  Picture picture;
  std::vector<Picture> frames;
  bool isText = false;
  FieldLayout text;
  std::vector<Node> children;
};

struct Template {
  Node root;
};

QHash<QString, std::shared_ptr<Template>> &cache() {
  static QHash<QString, std::shared_ptr<Template>> c;
  return c;
}

bool hasClass(const QDomElement &e, const QString &cls) {
  return e.attribute(QStringLiteral("class")).split(u' ', Qt::SkipEmptyParts).contains(cls);
}

QPointF translationOf(const QDomElement &e) {
  static const QRegularExpression re(QStringLiteral(R"(translate\(\s*([-+0-9.eE]+)(?:[\s,]+([-+0-9.eE]+))?\s*\))"));
  auto m = re.match(e.attribute(QStringLiteral("transform")));
  if (!m.hasMatch())
    return {};
  return {m.captured(1).toDouble(), m.captured(2).isEmpty() ? 0.0 : m.captured(2).toDouble()};
}

quint32 colorOf(const QString &value, quint32 fallback) {
  QColor c(value);
  return c.isValid() ? quint32(c.rgb() & 0xFFFFFF) : fallback;
}

// A standalone picture of some elements: the asset's defs and styles, then
// copies of the elements inside one group whose bounds are the picture's.
Picture makePicture(const QDomElement &svgRoot, const QList<QDomElement> &elements) {
  if (elements.isEmpty())
    return {};
  QDomDocument doc;
  QDomElement root = doc.createElement(QStringLiteral("svg"));
  root.setAttribute(QStringLiteral("xmlns"), QStringLiteral("http://www.w3.org/2000/svg"));
  root.setAttribute(QStringLiteral("xmlns:xlink"), QStringLiteral("http://www.w3.org/1999/xlink"));
  root.setAttribute(QStringLiteral("version"), QStringLiteral("1.2"));
  root.setAttribute(QStringLiteral("baseProfile"), QStringLiteral("tiny"));
  doc.appendChild(root);
  for (QDomElement e = svgRoot.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    if (e.tagName() == u"defs" || e.tagName() == u"style")
      root.appendChild(doc.importNode(e, true));
  QDomElement group = doc.createElement(QStringLiteral("g"));
  group.setAttribute(QStringLiteral("id"), QStringLiteral("picture"));
  root.appendChild(group);
  for (const QDomElement &e : elements)
    group.appendChild(doc.importNode(e, true));
  auto renderer = std::make_shared<QSvgRenderer>(doc.toByteArray());
  if (!renderer->isValid())
    return {};
  QRectF bounds = renderer->boundsOnElement(QStringLiteral("picture"));
  if (bounds.isEmpty())
    return {};
  return {renderer, bounds, std::make_shared<Rasters>(renderer, bounds)};
}

void readText(const QDomElement &e, FieldLayout &field) {
  auto num = [&e](const char *attr, qreal fallback) {
    bool ok = false;
    qreal v = e.attribute(QString::fromLatin1(attr)).toDouble(&ok);
    return ok ? v : fallback;
  };
  auto flag = [&e](const char *attr) {
    QString v = e.attribute(QString::fromLatin1(attr));
    return v == u"1" || v == u"true";
  };
  field.box = QRectF(num("x", 0), num("y", 0), num("width", 100), num("height", 20));
  field.format.size = num("data-size", 12);
  field.format.color = colorOf(e.attribute(QStringLiteral("fill")), 0x000000);
  field.format.font = e.attribute(QStringLiteral("data-font"), QStringLiteral("Verdana"));
  field.format.bold = flag("data-bold");
  QString align = e.attribute(QStringLiteral("data-align"));
  field.format.align = align == u"center"  ? TextFormat::Center
                       : align == u"right" ? TextFormat::Right
                                           : TextFormat::Left;
  QString autosize = e.attribute(QStringLiteral("data-autosize"));
  field.autoSize = autosize == u"left"     ? TextField::FromLeft
                   : autosize == u"center" ? TextField::FromCenter
                   : autosize == u"right"  ? TextField::FromRight
                                           : TextField::None;
  field.multiline = flag("data-multiline");
  field.wrap = flag("data-wrap");
  field.input = flag("data-input");
  field.password = flag("data-password");
  field.text = e.attribute(QStringLiteral("data-text"));
}

void readNode(const QDomElement &svgRoot, const QDomElement &element, Node &node, bool isRoot) {
  if (!isRoot) {
    node.name = element.attribute(QStringLiteral("id"));
    node.pos = translationOf(element);
  }
  QList<QDomElement> own;
  // A root of class "frames" makes the object itself a clip.
  bool isClip = hasClass(element, QStringLiteral("frames"));
  for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    QString tag = e.tagName();
    if (tag == u"defs" || tag == u"style" || tag == u"title" || tag == u"desc" || tag == u"metadata")
      continue;
    if (isClip && tag == u"g" && !e.hasAttribute(QStringLiteral("id"))) {
      node.frames.push_back(makePicture(svgRoot, {e}));
      continue;
    }
    if (e.hasAttribute(QStringLiteral("id"))) {
      Node child;
      if (hasClass(e, QStringLiteral("text"))) {
        child.name = e.attribute(QStringLiteral("id"));
        child.isText = true;
        readText(e, child.text);
      } else {
        readNode(svgRoot, e, child, false);
      }
      node.children.push_back(std::move(child));
      continue;
    }
    own.append(e);
  }
  node.picture = makePicture(svgRoot, own);
}

std::shared_ptr<Template> load(const QString &name) {
  auto it = cache().constFind(name);
  if (it != cache().constEnd())
    return *it;
  QFile file(g_searchPath + u'/' + name + u".svg");
  if (!file.open(QIODevice::ReadOnly)) {
    cache().insert(name, nullptr);
    return nullptr;
  }
  QDomDocument doc;
  if (!doc.setContent(&file)) {
    cache().insert(name, nullptr);
    return nullptr;
  }
  auto t = std::make_shared<Template>();
  readNode(doc.documentElement(), doc.documentElement(), t->root, true);
  cache().insert(name, t);
  return t;
}

} // namespace

namespace {
void apply(DisplayObject *t, const Node &node) {
  using Frame = DisplayObject::Frame;
  auto painterFor = [](const Picture &pic) -> DisplayObject::FramePainter {
    if (pic.isNull())
      return {};
    return [r = pic.rasters](QPainter *p) { r->paint(p); };
  };
  if (!node.picture.isNull())
    t->setBackgroundPainter(painterFor(node.picture), node.picture.bounds);
  if (!node.frames.empty()) {
    std::vector<Frame> frames;
    for (const Picture &pic : node.frames)
      frames.push_back({painterFor(pic), pic.bounds});
    t->setFrames(std::move(frames));
  }
  for (const Node &c : node.children) {
    if (c.isText) {
      auto *field = new TextField(t);
      field->setName(c.name);
      field->setPos(c.text.box.topLeft());
      field->setMultiline(c.text.multiline);
      field->setWordWrap(c.text.wrap);
      field->setFieldSize(c.text.box.width(), c.text.box.height());
      field->setDefaultTextFormat(c.text.format);
      if (c.text.input)
        field->setType(TextField::Input);
      field->setDisplayAsPassword(c.text.password);
      field->setAutoSize(c.text.autoSize);
      if (!c.text.text.isEmpty())
        field->setText(c.text.text);
      continue;
    }
    auto *child = new DisplayObject(t);
    child->setName(c.name);
    child->setPos(c.pos);
    apply(child, c);
  }
}
} // namespace

bool Assets::exists(const QString &name) { return load(name) != nullptr; }

bool Assets::build(DisplayObject *target, const QString &name) {
  auto t = load(name);
  if (!t || !target)
    return false;
  target->setProperty("layout", name);
  apply(target, t->root);
  return true;
}

DisplayObject *Assets::create(const QString &name, DisplayObject *parent) {
  auto *object = new DisplayObject(parent);
  object->setName(name);
  build(object, name);
  return object;
}

void Assets::setSearchPath(const QString &path) {
  g_searchPath = path;
  cache().clear();
}

} // namespace platform

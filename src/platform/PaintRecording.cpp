#include "PaintRecording.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>

namespace platform {

// Keeps every drawing call with the painter's state at that moment. It
// claims every feature, so the painter hands it transforms, opacity and
// clips as they are instead of working them into the drawing.
class RecordingEngine : public QPaintEngine {
public:
  explicit RecordingEngine(PaintRecording *into) : QPaintEngine(AllFeatures), m_into(into) {}

  bool begin(QPaintDevice *) override { return true; }
  bool end() override { return true; }
  Type type() const override { return User; }

  void updateState(const QPaintEngineState &state) override {
    const DirtyFlags dirty = state.state();
    if (dirty & DirtyTransform)
      m_transform = state.transform();
    if (dirty & DirtyOpacity)
      m_opacity = state.opacity();
    if (dirty & DirtyHints)
      m_hints = int(state.renderHints());
    if (dirty & DirtyCompositionMode)
      m_composition = int(state.compositionMode());
    if (dirty & DirtyPen)
      m_pen = state.pen();
    if (dirty & DirtyBrush)
      m_brush = state.brush();
    if (dirty & DirtyBrushOrigin)
      m_brushOrigin = state.brushOrigin();
    if (dirty & DirtyClipPath) {
      PaintRecording::Step s = step(PaintRecording::Step::Clip);
      s.path = ownCopy(state.clipPath());
      s.clipOperation = state.clipOperation();
      m_into->m_steps.push_back(std::move(s));
    }
    if (dirty & DirtyClipRegion) {
      PaintRecording::Step s = step(PaintRecording::Step::ClipRegion);
      s.region = state.clipRegion();
      s.clipOperation = state.clipOperation();
      m_into->m_steps.push_back(std::move(s));
    }
    if (dirty & DirtyClipEnabled) {
      PaintRecording::Step s = step(PaintRecording::Step::ClipOff);
      s.clipOperation = state.isClipEnabled() ? Qt::IntersectClip : Qt::NoClip;
      m_into->m_steps.push_back(std::move(s));
    }
  }

  void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override {
    // A pixmap belongs to the user-interface thread; a raster pixmap's
    // image is shared, not copied.
    drawImage(r, pm.toImage(), sr, Qt::AutoColor);
  }

  void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags) override {
    if (image.isNull())
      return;
    PaintRecording::Step s = step(PaintRecording::Step::Image);
    s.image = image;
    s.target = r;
    s.source = sr;
    s.bounds = m_transform.mapRect(r).adjusted(-1, -1, 1, 1);
    m_into->m_steps.push_back(std::move(s));
  }

  void drawPath(const QPainterPath &path) override {
    if (path.isEmpty())
      return;
    PaintRecording::Step s = step(PaintRecording::Step::Path);
    s.path = ownCopy(path);
    s.pen = m_pen;
    s.brush = m_brush;
    s.brushOrigin = m_brushOrigin;
    const qreal reach = m_pen.style() == Qt::NoPen ? 0 : std::max<qreal>(m_pen.widthF(), 1) * 2;
    s.bounds =
        m_transform.mapRect(s.path.controlPointRect().adjusted(-reach, -reach, reach, reach)).adjusted(-1, -1, 1, 1);
    // A pen that does not scale (cosmetic) keeps its width on the device.
    if (m_pen.style() != Qt::NoPen && m_pen.isCosmetic())
      s.bounds.adjust(-m_pen.widthF() - 1, -m_pen.widthF() - 1, m_pen.widthF() + 1, m_pen.widthF() + 1);
    m_into->m_steps.push_back(std::move(s));
  }

  void drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode mode) override {
    if (pointCount <= 0)
      return;
    QPainterPath path(points[0]);
    for (int i = 1; i < pointCount; ++i)
      path.lineTo(points[i]);
    if (mode == PolylineMode) {
      // An open line: stroked, never filled.
      const QBrush keep = m_brush;
      m_brush = Qt::NoBrush;
      drawPath(path);
      m_brush = keep;
      return;
    }
    path.closeSubpath();
    path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    drawPath(path);
  }

  void drawPolygon(const QPoint *points, int pointCount, PolygonDrawMode mode) override {
    QList<QPointF> p(pointCount);
    for (int i = 0; i < pointCount; ++i)
      p[i] = points[i];
    drawPolygon(p.constData(), pointCount, mode);
  }

private:
  PaintRecording::Step step(PaintRecording::Step::Kind kind) const {
    PaintRecording::Step s;
    s.kind = kind;
    s.transform = m_transform;
    s.opacity = m_opacity;
    s.hints = m_hints;
    s.composition = m_composition;
    return s;
  }
  static QPainterPath ownCopy(const QPainterPath &path) { return PaintRecording::ownCopy(path); }

  PaintRecording *m_into;
  QTransform m_transform;
  qreal m_opacity = 1;
  int m_hints = 0;
  int m_composition = int(QPainter::CompositionMode_SourceOver);
  QPen m_pen;
  QBrush m_brush;
  QPointF m_brushOrigin;
};

namespace {
class RecordingDevice : public QPaintDevice {
public:
  RecordingDevice(const QSize &size, PaintRecording *into) : m_size(size), m_engine(into) {}
  ~RecordingDevice() override = default;
  QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
    case PdmWidth: return m_size.width();
    case PdmHeight: return m_size.height();
    case PdmWidthMM: return qRound(m_size.width() * 25.4 / 96);
    case PdmHeightMM: return qRound(m_size.height() * 25.4 / 96);
    case PdmNumColors: return 0;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 96;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    }
    return 0;
  }

private:
  QSize m_size;
  mutable RecordingEngine m_engine;
};
} // namespace

QPainterPath PaintRecording::ownCopy(const QPainterPath &path) {
  QPainterPath copy;
  copy.addPath(path);
  copy.setFillRule(path.fillRule());
  return copy;
}

std::shared_ptr<const PaintRecording> PaintRecording::record(const QSize &size,
                                                             const std::function<void(QPainter *)> &draw) {
  auto recording = std::make_shared<PaintRecording>();
  recording->m_size = size;
  RecordingDevice device(size, recording.get());
  {
    QPainter painter(&device);
    draw(&painter);
  }
  return recording;
}

void PaintRecording::replay(QPainter *painter, const QPoint &offset, const QRect &area, int from, int to) const {
  if (to < 0 || to > size())
    to = size();
  const QTransform shift = QTransform::fromTranslate(-offset.x(), -offset.y());
  painter->save();
  for (int i = std::max(0, from); i < to; ++i) {
    const Step &s = m_steps[size_t(i)];
    painter->setWorldTransform(s.transform * shift);
    switch (s.kind) {
    case Step::Clip: painter->setClipPath(ownCopy(s.path), s.clipOperation); continue;
    case Step::ClipRegion: painter->setClipRegion(s.region, s.clipOperation); continue;
    case Step::ClipOff: painter->setClipping(s.clipOperation != Qt::NoClip); continue;
    case Step::Image:
    case Step::Path: break;
    }
    if (!area.isEmpty() && !s.bounds.intersects(QRectF(area)))
      continue;
    painter->setOpacity(s.opacity);
    painter->setRenderHints(QPainter::RenderHints(~s.hints), false);
    painter->setRenderHints(QPainter::RenderHints(s.hints), true);
    painter->setCompositionMode(QPainter::CompositionMode(s.composition));
    if (s.kind == Step::Image) {
      painter->drawImage(s.target, s.image, s.source);
    } else {
      painter->setPen(s.pen);
      painter->setBrush(s.brush);
      painter->setBrushOrigin(s.brushOrigin);
      painter->drawPath(ownCopy(s.path));
    }
  }
  painter->restore();
}

} // namespace platform

#pragma once

#include "BitmapFilter.h"

#include <QColor>
#include <QGraphicsObject>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPixmapCache>
#include <QPointer>

#include <functional>
#include <memory>

namespace platform {

class DisplayObject;

// One touch point or mouse pointer as delivered to a display object.
struct PointerEvent {
  int touchId = -1; // -1 for the mouse
  QPointF stagePos; // design-surface coordinates
  DisplayObject *target = nullptr;
  DisplayObject *currentTarget = nullptr;
  mutable bool stopped = false;
  qreal wheelNotches = 0; // mouse wheel: notches turned, positive away from the user

  QPointF localPos() const; // in currentTarget's coordinates
  void stopPropagation() const { stopped = true; }
};

// Simple vector drawing in the app's terms: colours as 0xRRGGBB plus opacity.
class Graphics {
public:
  void clear();
  void lineStyle(qreal width, quint32 rgb = 0x000000, qreal alpha = 1.0);
  void noLine();
  void beginFill(quint32 rgb, qreal alpha = 1.0);
  void endFill();
  void drawRect(qreal x, qreal y, qreal w, qreal h);
  void drawRoundRect(qreal x, qreal y, qreal w, qreal h, qreal ellipseW, qreal ellipseH = -1);
  void drawCircle(qreal x, qreal y, qreal radius);
  void drawEllipse(qreal x, qreal y, qreal w, qreal h);
  void moveTo(qreal x, qreal y);
  void lineTo(qreal x, qreal y);
  void drawPath(const QPainterPath &path);

  bool isEmpty() const { return m_shapes.empty(); }
  QRectF bounds() const;
  bool contains(const QPointF &p) const;
  void paint(QPainter *painter) const;

private:
  friend class DisplayObject;
  struct Shape {
    QPainterPath path;
    QPen pen;
    QBrush brush;
    bool stroked = false; // open line path, no fill
  };
  void add(const QPainterPath &path);
  void flushLine();
  std::function<void()> m_changed;
  std::vector<Shape> m_shapes;
  QPen m_pen{Qt::NoPen};
  QBrush m_brush{Qt::NoBrush};
  QPainterPath m_line;
};

// The container of the display tree: every clip and container of the app.
// Children are DisplayObjects only; their order is the stacking order,
// bottom first. Positions are in the parent's coordinates, design pixels.
//
// Ownership: a child belongs to its parent (Qt item ownership); removing it
// from its parent hands it back to the caller, who deletes it or adds it
// elsewhere (removeFromParentAndDelete() does both).
class DisplayObject : public QGraphicsObject {
  Q_OBJECT
public:
  explicit DisplayObject(DisplayObject *parent = nullptr);
  ~DisplayObject() override;

  QString name() const { return objectName(); }
  void setName(const QString &name) { setObjectName(name); }

  // Transform: scale per axis, then rotation, then position.
  qreal scaleX() const { return m_scaleX; }
  qreal scaleY() const { return m_scaleY; }
  void setScaleX(qreal s);
  void setScaleY(qreal s);
  void setScaleXY(qreal s) { setScaleX(s), setScaleY(s); }
  qreal rotationDegrees() const { return m_rotation; }
  void setRotationDegrees(qreal degrees);
  qreal alpha() const { return opacity(); }
  void setAlpha(qreal a) { setOpacity(a); }
  // The object's own visibility flag, whatever its parents are.
  bool visibleFlag() const { return m_visibleFlag; }
  // Shown as the app sees it: its own flag and its ancestors'. The scene's
  // flag (QGraphicsItem::isVisible) is also off where an ancestor draws the
  // subtree from its own pictures, so the scene never walks it.
  bool isVisible() const;
  void setVisibleFlag(bool v);
  void show() { setVisibleFlag(true); }
  void hide() { setVisibleFlag(false); }

  // Size of the content with its children, in the parent's coordinates.
  qreal width() const;
  qreal height() const;
  void setWidth(qreal w);
  void setHeight(qreal h);
  // Bounds of this object and its children in targetSpace (nullptr: the stage).
  QRectF getBounds(const DisplayObject *targetSpace = nullptr) const;
  // Bounds of this object's own drawing and children in its own coordinates.
  QRectF contentBounds() const;

  // Children in stacking order.
  DisplayObject *parentObject() const;
  int numChildren() const { return int(m_children.size()); }
  DisplayObject *childAt(int index) const;
  int childIndex(const DisplayObject *child) const;
  const QList<DisplayObject *> &children() const { return m_children; }
  DisplayObject *addChild(DisplayObject *child);
  DisplayObject *addChildAt(DisplayObject *child, int index);
  void setChildIndex(DisplayObject *child, int index);
  void raiseToTop(DisplayObject *child) { setChildIndex(child, numChildren() - 1); }
  DisplayObject *removeChild(DisplayObject *child);
  void removeFromParent();
  void removeFromParentAndDelete();
  bool containsObject(const DisplayObject *other) const; // itself or a descendant
  DisplayObject *childByName(const QString &name) const; // direct children only
  DisplayObject *findByName(const QString &name) const;  // any depth, breadth first
  template <class T> T *child(const QString &name) const { return qobject_cast<T *>(childByName(name)); }

  // Frames: a clip with numbered looks shows one at a time, numbered from 1.
  static constexpr int CLIP_FRAME_RATE = 24;
  int totalFrames() const { return int(m_frames.size()); }
  int currentFrame() const { return m_frames.empty() ? 0 : m_currentFrame; }
  void gotoAndStop(int frame);
  void gotoAndPlay(int frame);
  void play();
  void stop();
  bool isPlaying() const { return m_playing; }

  // Touch acceptance: whether this object and its children are hit.
  bool mouseEnabled() const { return m_mouseEnabled; }
  void setMouseEnabled(bool on) { m_mouseEnabled = on; }
  bool mouseChildren() const { return m_mouseChildren; }
  void setMouseChildren(bool on) { m_mouseChildren = on; }
  bool buttonMode() const { return m_buttonMode; }
  void setButtonMode(bool on) { m_buttonMode = on; }

  // Clips this object and its children to path (own coordinates).
  void setMask(const QPainterPath &path);
  void setMaskRect(const QRectF &rect);
  void clearMask();
  bool hasMask() const { return m_hasMask; }
  QPainterPath maskPath() const { return m_mask; }

  // While on, this object and its descendants are drawn from one picture
  // made at the scale they are shown at. Moving, fading or hiding the object
  // keeps the picture; a change inside it (content, a descendant's place,
  // look or visibility) makes it again. Pictures live in QPixmapCache.
  void setCacheAsBitmap(bool on);
  bool cacheAsBitmap() const { return m_cacheAsBitmap; }
  // How often the picture was made, and its size now (0 when none is held).
  int bitmapCacheRenders() const { return m_cacheRenders; }
  qint64 bitmapCacheBytes() const;

  // For a container drawn into another object's pictures (the markers in
  // the chart's tiles): while host is set, this object and its descendants
  // skip their own painting in the scene (they stay in the tree for
  // positions, hit tests and dumps), and a change of their drawing inside
  // reaches host->drawnContentChanged(). The host draws them with
  // paintComposed(); their own place, visibility and opacity are its to watch.
  void setDrawnBy(DisplayObject *host);
  DisplayObject *drawnBy() const { return m_drawnBy; }
  // Draws the subtree as paintTree() does, but each descendant with a
  // picture of its own from that picture (made once per scale); with a
  // deviceArea, only the pictures that reach into it.
  void paintComposed(QPainter *painter, const QRectF &deviceArea = {});

  // Glows and drop shadows round this object's drawing and children, applied
  // in order. The object is then drawn from a picture as with
  // setCacheAsBitmap (effects included), so an effect is drawn once, not
  // every frame; inside an ancestor's picture it is drawn into that picture.
  void setFilters(const QList<BitmapFilter> &filters);
  const QList<BitmapFilter> &filters() const { return m_filters; }
  // Whether the object is drawn from a picture of its own.
  bool drawsFromPicture() const { return m_cacheAsBitmap || !m_filters.isEmpty(); }

  // Skips this object's own drawing (not its children's) while covered()
  // says something opaque above it hides it.
  void setOcclusionTest(std::function<bool()> covered) { m_covered = std::move(covered); }
  bool occluded() const { return m_covered && m_covered(); }

  // For a container that draws its whole subtree from a picture of its own:
  // while on, its descendants skip their own painting in the scene (they
  // stay in the tree for positions, hit tests and dumps, and paintTree()
  // still draws them).
  void setPaintsDescendants(bool on);
  bool paintsDescendants() const { return m_paintsDescendants; }
  bool paintedByAncestor() const;
  // Keeps the scene from preparing the painting of what an ancestor draws,
  // and from walking it at all where nothing in it needs the scene.
  void updatePaintedByAncestor();
  // A widget inside (an input field's editor) needs the scene to show it.
  void updateSceneWalk();

  Graphics &graphics() { return m_graphics; }

  // Pictures drawn below the vector drawing (background) and above it (the
  // current frame); set by the layout loader.
  using FramePainter = std::function<void(QPainter *)>;
  struct Frame {
    FramePainter paint;
    QRectF bounds;
  };
  void setFrames(std::vector<Frame> frames);
  void setBackgroundPainter(FramePainter paint, const QRectF &bounds);

  // Draws this object and its visible children into an image of its own
  // coordinates' area rect (default: its content bounds).
  QImage renderToImage(const QRectF &rect = QRectF(), qreal scale = 1.0) const;
  // Colour at a point of the own coordinates, as 0xRRGGBB; alpha in *alpha.
  quint32 pixelAt(const QPointF &local, int *alpha = nullptr) const;

  // Topmost object hit at a stage point within this subtree, honouring
  // visibility, masks and touch acceptance.
  DisplayObject *hitTarget(const QPointF &stagePos);
  virtual bool hitTestOwn(const QPointF &local) const;
  // Whether the drawing of this subtree covers the point, touch flags aside.
  bool hitsDrawing(const QPointF &stagePos) const;

  // Painting of a subtree onto painter (in this object's coordinates).
  void paintTree(QPainter *painter) const;

  // QGraphicsItem
  QRectF boundingRect() const override;
  QPainterPath shape() const override;
  void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

  // The class name for dumps and messages (without namespaces).
  QString className() const;
  // Text shown in dumps; empty for objects without text.
  virtual QString dumpText() const { return QString(); }
  virtual bool hasText() const { return false; }

signals:
  void touchBegin(const platform::PointerEvent &event);
  void touchMove(const platform::PointerEvent &event);
  void touchEnd(const platform::PointerEvent &event);
  void touchTap(const platform::PointerEvent &event);
  void mouseDown(const platform::PointerEvent &event);
  void mouseMove(const platform::PointerEvent &event);
  void mouseUp(const platform::PointerEvent &event);
  void click(const platform::PointerEvent &event);
  void mouseWheel(const platform::PointerEvent &event);
  // The mouse pointer came onto the target or left it (for the one left,
  // target is that object); both bubble like the others.
  void mouseOver(const platform::PointerEvent &event);
  void mouseOut(const platform::PointerEvent &event);
  void addedToStage();
  void removedFromStage();
  void frameChanged(int frame);

protected:
  // Drawing of the object's own content, below its children; in own coordinates.
  virtual void paintContent(QPainter *painter) const;
  virtual QRectF ownContentRect() const;
  // Subclasses call this before their ownContentRect() changes.
  void contentChanged();
  // Subclasses call this when their drawing changes: the bitmap caches of
  // this object and of its ancestors are made again.
  void invalidateBitmapCache();
  // Something this object draws for others (setDrawnBy) changed inside.
  virtual void drawnContentChanged() {}

  QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
  void updateTransform();
  // Gives the children from index from on their index as z value.
  void restack(int from = 0);
  void invalidateAncestorCaches();
  // The picture cache or the filters changed: what draws from a picture now.
  void drawingModeChanged();
  bool paintCached(QPainter *painter);
  // The subtree drawn at device scale sx, sy with the filters applied; its
  // device rect in *device. Empty when there is nothing to draw.
  QImage renderPicture(qreal sx, qreal sy, qreal devicePerDesign, QRect *device) const;
  // Device pixels per design pixel of the screen, for a painter scale sx.
  qreal devicePerDesign(qreal sx) const;
  void paintFiltered(QPainter *painter) const;
  // Own content, then each visible child in its place through paintChild.
  template <class PaintChild> void paintSubtree(QPainter *painter, PaintChild paintChild) const;
  void advanceFrame();

  QList<DisplayObject *> m_children;
  qreal m_scaleX = 1.0, m_scaleY = 1.0, m_rotation = 0.0;
  bool m_visibleFlag = true;
  bool m_mouseEnabled = true;
  bool m_mouseChildren = true;
  bool m_buttonMode = false;
  bool m_hasMask = false;
  bool m_cacheAsBitmap = false;
  bool m_paintsDescendants = false;
  bool m_inAncestorPicture = false;
  bool m_hiddenFromScene = false;
  mutable bool m_boundsValid = false;
  mutable QRectF m_bounds;
  bool m_onStage = false;
  void dropCachedPictures();
  bool m_cacheDirty = true;
  int m_cacheRenders = 0;
  // Pictures by the scale they were made at (a window and a screenshot of
  // another size each keep theirs), newest last.
  struct CachedPicture {
    qreal sx, sy, k;
    QRect device;
    QPixmapCache::Key key;
  };
  QList<CachedPicture> m_cached;
  QList<BitmapFilter> m_filters;
  QPointer<DisplayObject> m_drawnBy;
  std::function<bool()> m_covered;
  QPainterPath m_mask;
  Graphics m_graphics;
  FramePainter m_background;
  QRectF m_backgroundBounds;
  std::vector<Frame> m_frames;
  int m_currentFrame = 1;
  bool m_playing = false;
  qint64 m_lastFrameTime = 0;
  QMetaObject::Connection m_playConnection;
};

// A bitmap: an image drawn at the origin, optionally smoothed when scaled.
// The image is kept once, in a form that draws fast (opaque images as
// RGB32); its size in the tree is its device-independent size.
class Bitmap : public DisplayObject {
  Q_OBJECT
public:
  explicit Bitmap(const QImage &image = QImage(), DisplayObject *parent = nullptr);
  const QImage &image() const { return m_image; }
  void setImage(const QImage &image);
  void setSmoothing(bool on);
  bool smoothing() const { return m_smoothing; }
  // The image in the form a Bitmap keeps it (opaque pictures as RGB32);
  // pure, so a worker thread can prepare a picture ahead.
  static QImage drawableForm(const QImage &image);

protected:
  void paintContent(QPainter *painter) const override;
  QRectF ownContentRect() const override;

private:
  QImage m_image;
  bool m_smoothing = true;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::PointerEvent)

/*
 * Keeps a widget-sized raster layer of the surface's paper, image and overlay shapes, and paints
 * from it with labels and pointer feedback on top. Drawing calls go through add, which records a
 * shape with its bounding box and only asks for a repaint. paintEvent then calls
 * bringLayerUpToDate, which redraws the layer whole when it is invalid, scrolls it when the origin
 * moved, or draws only the shapes added since. count_ and layerShapes_ together tell which shapes
 * the layer holds, and wrap_ tells where each view pixel is kept in it. Mouse, wheel, gesture and
 * key events leave as signals, with positions in twips of the surface.
 */
#include "drawingSurface.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "layerWriter.h"
#include "units.h"

using namespace layer;

namespace {

QRgb rgbOf(ports::Rgb color) { return qRgb(color.red, color.green, color.blue); }

// Held to the range of float, where bounds far off the surface all behave
// the same.
float boundOf(double value)
{
    // Example: 1e300 comes out as float's largest value instead of lying outside float's range.
    constexpr double largest = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -largest, largest));
}

// Exactly, where QTransform's comparison allows for rounding.
bool sameTransform(const QTransform& a, const QTransform& b)
{
    // All nine entries are compared with ==, so even a tiny change of scale counts as new and
    // makes setImage redraw.
    return a.m11() == b.m11() && a.m12() == b.m12() && a.m13() == b.m13() && a.m21() == b.m21() && a.m22() == b.m22() &&
           a.m23() == b.m23() && a.m31() == b.m31() && a.m32() == b.m32() && a.m33() == b.m33();
}

// The image as drawn on white paper, in the layer's format.
QImage opaqueImage(const QImage& image)
{
    // A null image and one already in RGB32 are returned as they are. Any other format is drawn
    // over white, so transparent pixels come out white.
    if (image.isNull() || image.format() == QImage::Format_RGB32)
        return image;
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    return opaque;
}

}  // namespace

int shiftMaskOf(Qt::KeyboardModifiers modifiers)
{
    // Example: Shift and Alt held give 1 | 4 = 5.
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

int keyCodeOf(const QKeyEvent& event)
{
    const int key = event.key();
    // Qt's letter keys form one run, so Key_C gives 65 + 2 = 67.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 65 + (key - Qt::Key_A);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Delete: return 46;
    // Space, Control, Alt and every other key not listed report 0.
    default: return 0;
    }
}

Qt::KeyboardModifiers modifiersAfter(const QKeyEvent& event, bool pressed)
{
    // own stays empty for a key that is not a modifier, and the result is then just the event's
    // modifiers.
    Qt::KeyboardModifiers own;
    switch (event.key()) {
    case Qt::Key_Shift: own = Qt::ShiftModifier; break;
    case Qt::Key_Control: own = Qt::ControlModifier; break;
    case Qt::Key_Alt: own = Qt::AltModifier; break;
    default: break;
    }
    // Example: releasing Shift while Ctrl is held gives Ctrl alone, even if the event still lists
    // Shift.
    return pressed ? event.modifiers() | own : event.modifiers() & ~own;
}

namespace {

bool isModifierKey(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Shift || event.key() == Qt::Key_Control || event.key() == Qt::Key_Alt;
}

// Device pixels that cover a rectangle of logical pixels.
QRect deviceRect(const QRect& logical, double scale)
{
    // Left and top round down and the exclusive right and bottom round up, so a fractional scale
    // never leaves out a partly covered device pixel. Example: logical column 1 at scale 1.5 spans
    // 1.5 to 3, giving device columns 1 and 2.
    const int left = static_cast<int>(std::floor(logical.left() * scale));
    const int top = static_cast<int>(std::floor(logical.top() * scale));
    const int right = static_cast<int>(std::ceil((logical.right() + 1) * scale));
    const int bottom = static_cast<int>(std::ceil((logical.bottom() + 1) * scale));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

}  // namespace

DrawingSurface::DrawingSurface(QWidget* viewport) : QWidget(viewport)
{
    setObjectName("Picture2");
    // paintEvent copies the layer over the whole dirty region, so Qt is told not to erase it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::CrossCursor);
    // What follows the pointer needs its moves without a button held.
    setMouseTracking(true);
}

void DrawingSurface::setPlacement(QPoint origin, QSize size)
{
    // Only a change of size invalidates the layer. A new origin alone is handled as a scroll in
    // bringLayerUpToDate.
    if (size != surfaceSize_)
        invalidateLayer();
    origin_ = origin;
    surfaceSize_ = size;
    requestRepaint();
}

void DrawingSurface::setImage(const QImage& image, const QTransform& toSurface, QSize drawnSize)
{
    // Only translation and scaling are admitted, no rotation or shear.
    Q_ASSERT(toSurface.type() <= QTransform::TxScale);
    // The same image, transform and drawn size given again cost no redraw.
    if (image.cacheKey() == imageKey_ && !image_.isNull() && sameTransform(toSurface, imageTransform_) &&
        drawnSize == imageSize_)
        return;
    // The opaque copy is made again only for a different image (a new cacheKey) or when none is
    // held. A new transform or size alone reuses it.
    if (image.cacheKey() != imageKey_ || image_.isNull()) {
        image_ = opaqueImage(image);
        imageKey_ = image.cacheKey();
    }
    imageTransform_ = toSurface;
    imageSize_ = drawnSize;
    invalidateLayer();
    requestRepaint();
}

void DrawingSurface::removeImage()
{
    // With image_ null, the next setImage converts its image whatever its key.
    image_ = QImage();
    imageKey_ = 0;
    invalidateLayer();
    requestRepaint();
}

bool DrawingSurface::Shape::sameAs(const Shape& other) const
{
    // from and to are left out: measure derives them from d and e.
    return kind == other.kind && color == other.color && a == other.a && b == other.b && c == other.c && d == other.d &&
           e == other.e;
}

// Takes the shape by reference because it also fills in from and to for circles and arcs.
// drawShapes tests the box it returns with reaches.
DrawingSurface::Box DrawingSurface::measure(Shape& shape)
{
    QRectF box;
    switch (shape.kind) {
    case Shape::Dot: box = QRectF(shape.a, shape.b, 0, 0); break;
    case Shape::Line: box = QRectF(QPointF(shape.a, shape.b), QPointF(shape.c, shape.d)).normalized(); break;
    case Shape::Circle:
    case Shape::Arc:
        // Unit directions of the start angle d and the end angle d + e. Example: d = 0 and e = π/2
        // give from (1, 0) and to (0, 1).
        shape.from = QPointF(std::cos(shape.d), std::sin(shape.d));
        shape.to = QPointF(std::cos(shape.d + shape.e), std::sin(shape.d + shape.e));
        box = arcBox(shape.a, shape.b, shape.c, Sector(shape.e, shape.from, shape.to));
        break;
    }
    return {boundOf(box.left()), boundOf(box.top()), boundOf(box.right()), boundOf(box.bottom())};
}

// A shape equal to the one drawn at its place before the last clear changes
// nothing; the first that differs ends the comparison. Shapes with a
// coordinate that is not a number draw nothing.
void DrawingSurface::add(Shape shape)
{
    // Old rows lie past count_ only after a clear. Example: after a clear, the same 3 shapes drawn
    // again move count_ through 1, 2, 3 and redraw nothing.
    if (count_ < shapes_.size() && shapes_[count_].sameAs(shape)) {
        ++count_;
        return;
    }
    if (!allFinite({shape.a, shape.b, shape.c, shape.d, shape.e}))
        return;
    const Box box = measure(shape);
    // The layer already holds a different shape at this position, so drawing over it is not
    // enough. The layer is redrawn whole instead.
    if (count_ < layerShapes_)
        invalidateLayer();
    // Drops the rest of the earlier overlay, so shapes_ and boxes_ stay the same length and end
    // with the new shape.
    dropShapesFrom(count_);
    shapes_.push_back(shape);
    boxes_.push_back(box);
    ++count_;
    requestRepaint();
}

void DrawingSurface::dropShapesFrom(std::size_t first)
{
    shapes_.erase(shapes_.begin() + static_cast<std::ptrdiff_t>(first), shapes_.end());
    boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(first), boxes_.end());
}

void DrawingSurface::dot(double x, double y, ports::Rgb color)
{
    add({Shape::Dot, rgbOf(color), px(x), px(y), 0, 0, 0});
}

void DrawingSurface::line(double x1, double y1, double x2, double y2, ports::Rgb color)
{
    add({Shape::Line, rgbOf(color), px(x1), px(y1), px(x2), px(y2), 0});
}

void DrawingSurface::circle(double cx, double cy, double r, ports::Rgb color)
{
    add({Shape::Circle, rgbOf(color), px(cx), px(cy), std::fabs(px(r)), 0, fullTurn});
}

void DrawingSurface::arc(double cx, double cy, double r, double startAngle, double endAngle, ports::Rgb color)
{
    // These are checked before sweepOf. For a full circle the start angle is replaced by 0, so add
    // would never see a start that is not finite.
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle))
        return;
    const double sweep = sweepOf(startAngle, endAngle);
    // A sweep of a full turn or more is stored as a circle starting at angle 0.
    add({sweep >= fullTurn ? Shape::Circle : Shape::Arc, rgbOf(color), px(cx), px(cy), std::fabs(px(r)),
         sweep >= fullTurn ? 0 : startAngle, sweep});
}

void DrawingSurface::lineLabel(double x1, double y1, double x2, double y2, const std::string& text,
                               ports::Rgb color)
{
    // Labels are not compared or drawn into the layer. Every paint draws them, and clear removes
    // them.
    labels_.push_back({QLineF(px(x1), px(y1), px(x2), px(y2)), QString::fromStdString(text), rgbOf(color)});
    requestRepaint();
}

namespace {

// The first point of the line inside `view` (Liang and Barsky's clipping),
// none when the line misses it.
std::optional<QPointF> entryInto(const QRectF& view, const QLineF& line)
{
    // [t0, t1] is the part of the line's parameter still inside. An edge the line crosses inward
    // raises t0, and an edge it crosses outward lowers t1.
    double t0 = 0, t1 = 1;
    const double dx = line.dx(), dy = line.dy();
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {line.x1() - view.left(), view.right() - line.x1(), line.y1() - view.top(),
                        view.bottom() - line.y1()};
    for (int i = 0; i < 4; ++i) {
        // A line parallel to an edge is either wholly outside it (q < 0) or not limited by it.
        if (p[i] == 0) {
            if (q[i] < 0)
                return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1)
        return std::nullopt;
    // Example: a line from x = -10 to x = 10 into a view whose left edge is 0 gives t = -10 / -20
    // = 0.5 there, and so enters at x = 0.
    return line.pointAt(t0);
}

}  // namespace

void DrawingSurface::paintLabels(QPainter& painter) const
{
    if (labels_.empty())
        return;
    const QFontMetrics metrics(font());
    // The top inset adds the font's ascent, so text whose baseline sits 2 pixels above the entry
    // point stays inside the widget.
    const QRectF view = QRectF(rect()).adjusted(2, metrics.ascent() + 2, -2, -2);
    painter.setFont(font());
    for (const Label& label : labels_) {
        // Labels are kept in surface pixels and are shifted by origin_ into widget pixels.
        const auto at = entryInto(view, label.line.translated(origin_));
        if (!at)
            continue;
        // Text starts 2 pixels right of the entry, but is pulled left so that its whole advance
        // ends before the view's right edge.
        const QPointF place(std::min(at->x() + 2, view.right() - metrics.horizontalAdvance(label.text)), at->y() - 2);
        painter.setPen(QColor::fromRgb(label.color));
        painter.drawText(place, label.text);
    }
}

void DrawingSurface::clear()
{
    labels_.clear();
    // Only count_ is reset. shapes_ keeps its rows for add to compare with, and the layer stays as
    // it is until bringLayerUpToDate finds fewer shapes.
    count_ = 0;
    requestRepaint();
}

// One repaint a batch of changes: a redraw of 20,001 elements asks once.
void DrawingSurface::requestRepaint()
{
    // paintEvent clears the flag first, so a change made after that asks for a new paint.
    if (repaintRequested_)
        return;
    repaintRequested_ = true;
    update();
}

void DrawingSurface::invalidateLayer() { layerValid_ = false; }

QPointF DrawingSurface::toSurface(QPointF widgetPosition) const { return widgetPosition - QPointF(origin_); }

// Only the part asked for is copied from the layer: a pointer move repaints
// a few small rectangles. What follows the pointer goes over it.
void DrawingSurface::paintEvent(QPaintEvent* event)
{
    // Cleared before anything is drawn, so a change made while painting still schedules another
    // paint.
    repaintRequested_ = false;
    bringLayerUpToDate();
    QPainter painter(this);
    // The layer's ratio turns device rectangles back into logical ones for drawImage.
    const double scale = layer_.devicePixelRatio();
    for (const QRect& dirty : event->region()) {
        // Each dirty rectangle becomes device pixels clipped to the layer. piecesOf splits it, and
        // piece.shift moves each view rectangle to where its pixels are kept in layer_.
        for (const Piece& piece : piecesOf(deviceRect(dirty, scale) & layer_.rect(), wrap_, layer_.size()))
            painter.drawImage(QRectF(QPointF(piece.view.topLeft()) / scale, QSizeF(piece.view.size()) / scale),
                              layer_, QRectF(piece.view.translated(piece.shift)));
    }
    // Labels and feedback are painted over the layer on every paint and never stored in it.
    paintLabels(painter);
    feedback_.paint(painter, origin_);
}

void DrawingSurface::showPointerShapes(const FeedbackLayer::PointerShapes& shapes)
{
    if (shapes == feedback_.pointerShapes())
        return;
    // The region before the change plus the region after it, so old shapes are erased and new ones
    // drawn.
    QRegion dirty = feedback_.pointerRegion(origin_, rect());
    feedback_.setPointerShapes(shapes);
    dirty += feedback_.pointerRegion(origin_, rect());
    update(dirty);
}

void DrawingSurface::changeEvent(QEvent* event)
{
    // The paper takes its colour from the palette, so the layer must be drawn again.
    if (event->type() == QEvent::PaletteChange)
        invalidateLayer();
    QWidget::changeEvent(event);
}

// The layer shows what a full redraw would: a new size, image or a changed
// overlay draws it whole; a moved surface moves it; shapes added since are
// drawn over it.
void DrawingSurface::bringLayerUpToDate()
{
    const double scale = devicePixelRatioF();
    // Whole device pixels over the widget, whatever the screen's rounding.
    const QSize deviceSize(static_cast<int>(std::ceil(width() * scale)), static_cast<int>(std::ceil(height() * scale)));
    // A new size or ratio needs a fresh buffer, whose contents are undefined. The wrap restarts at
    // zero and the layer is drawn whole.
    if (layer_.size() != deviceSize || layer_.devicePixelRatio() != scale) {
        layer_ = QImage(deviceSize, QImage::Format_RGB32);
        layer_.setDevicePixelRatio(scale);
        wrap_ = QPoint();
        invalidateLayer();
    }
    // Example: 5 shapes in the layer, a clear, then 3 matching shapes drawn again: count_ 3 < 5,
    // so the layer is redrawn and rows 3 and 4 are dropped, no longer open to matching.
    if (count_ < layerShapes_)
        invalidateLayer();
    dropShapesFrom(count_);
    // A widget of zero width or height gives a null layer, which is left undrawn.
    if (layer_.isNull())
        return;
    // Example: origin (-10, 0) at scale 1.5 gives offset (-15, 0).
    const QPoint offset(qRound(origin_.x() * scale), qRound(origin_.y() * scale));
    if (!layerValid_) {
        layerOffset_ = offset;
        drawLayer(layer_.rect(), count_);
        layerShapes_ = count_;
        layerValid_ = true;
        return;
    }
    if (offset != layerOffset_)
        scrollLayer(offset);
    // Shapes added since the last paint are drawn over the layer, which already holds everything
    // before them.
    if (layerShapes_ < count_) {
        drawOverlay(layer_.rect(), layerShapes_, count_);
        layerShapes_ = count_;
    }
}

// Moves the view over the layer to a new offset and draws the strips that
// come into view; the pixels that stay in view stay where they are kept.
void DrawingSurface::scrollLayer(QPoint offset)
{
    const QPoint delta = offset - layerOffset_;
    layerOffset_ = offset;
    const int width = layer_.width();
    const int height = layer_.height();
    // A jump of a full width or height leaves no pixel in view, so everything is drawn again.
    if (std::abs(delta.x()) >= width || std::abs(delta.y()) >= height) {
        drawLayer(layer_.rect(), layerShapes_);
        return;
    }
    // The wrap moves against the delta, so kept pixels stay where they are in layer_ while their
    // view position shifts. It must change before the strips are drawn, since drawLayer places
    // them through wrap_.
    wrap_ = QPoint(wrapped(wrap_.x() - delta.x(), width), wrapped(wrap_.y() - delta.y(), height));
    const QRect kept = layer_.rect().translated(delta) & layer_.rect();
    if (delta.x() != 0)
        drawLayer(QRect(delta.x() > 0 ? 0 : kept.right() + 1, 0, width - kept.width(), height), layerShapes_);
    if (delta.y() != 0)
        drawLayer(QRect(kept.left(), delta.y() > 0 ? 0 : kept.bottom() + 1, kept.width(), height - kept.height()),
                  layerShapes_);
}

// Draws `area` of the view whole: paper, image and the first `shapeCount`
// shapes.
void DrawingSurface::drawLayer(const QRect& area, std::size_t shapeCount)
{
    for (const Piece& piece : piecesOf(area, wrap_, layer_.size())) {
        LayerWriter writer(layer_, piece.view, layerOffset_, piece.shift, layer_.devicePixelRatio());
        // The writer decides the image's area. With no image it stays empty and the image step is
        // skipped.
        const QRect imageArea = image_.isNull() ? QRect() : writer.imageArea(imageSize_, surfaceSize_);
        writer.paper(surfaceSize_, palette().color(QPalette::Window).rgb(), imageArea);
        if (!imageArea.isEmpty())
            writer.image(image_, imageTransform_, imageArea);
        // Shapes always start from 0, since the area was just covered with paper.
        drawShapes(writer, 0, shapeCount);
    }
}

// Shapes [first, last) over `area` of the view.
void DrawingSurface::drawOverlay(const QRect& area, std::size_t first, std::size_t last)
{
    for (const Piece& piece : piecesOf(area, wrap_, layer_.size())) {
        LayerWriter writer(layer_, piece.view, layerOffset_, piece.shift, layer_.devicePixelRatio());
        drawShapes(writer, first, last);
    }
}

// In the order they were drawn, so that the last one drawn shows.
void DrawingSurface::drawShapes(LayerWriter& writer, std::size_t first, std::size_t last) const
{
    for (std::size_t i = first; i < last; ++i) {
        // The box test skips shapes outside this piece without reading the shape itself.
        if (!writer.reaches(boxes_[i]))
            continue;
        const Shape& s = shapes_[i];
        switch (s.kind) {
        case Shape::Dot: writer.dot(s.a, s.b, s.color); break;
        case Shape::Line: writer.line(s.a, s.b, s.c, s.d, s.color); break;
        case Shape::Circle:
        case Shape::Arc: writer.arc(s.a, s.b, s.c, Sector(s.e, s.from, s.to), boxes_[i], s.color); break;
        }
    }
}

QImage DrawingSurface::grabView()
{
    bringLayerUpToDate();
    QImage view(layer_.size(), QImage::Format_RGB32);
    view.setDevicePixelRatio(layer_.devicePixelRatio());
    // Each piece is copied row by row from where it is kept in layer_ to its place in the view,
    // undoing the wrap. Both are RGB32, so a row is width × sizeof(QRgb) bytes. Labels and
    // feedback are not in the result.
    for (const Piece& piece : piecesOf(layer_.rect(), wrap_, layer_.size())) {
        const QRect kept = piece.view.translated(piece.shift);
        for (int y = 0; y < piece.view.height(); ++y)
            std::memcpy(view.scanLine(piece.view.top() + y) + piece.view.left() * qsizetype(sizeof(QRgb)),
                        layer_.constScanLine(kept.top() + y) + kept.left() * qsizetype(sizeof(QRgb)),
                        static_cast<std::size_t>(piece.view.width()) * sizeof(QRgb));
    }
    return view;
}

void DrawingSurface::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = toSurface(event->position());
    emit pressed(event->button(), shiftMaskOf(event->modifiers()), pixelsToTwips(p.x()), pixelsToTwips(p.y()));
}

void DrawingSurface::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF p = toSurface(event->position());
    emit released(event->button(), pixelsToTwips(p.x()), pixelsToTwips(p.y()));
}

void DrawingSurface::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = toSurface(event->position());
    emit moved(pixelsToTwips(p.x()), pixelsToTwips(p.y()), event->modifiers());
}

void DrawingSurface::leaveEvent(QEvent* event)
{
    emit left();
    QWidget::leaveEvent(event);
}

// Fine-grained wheels and touchpads send parts of a notch: they add up.
void DrawingSurface::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // The vertical step is used. Only a purely horizontal step counts its x.
    wheelRest_ += delta.y() != 0 ? delta.y() : delta.x();
    // 120 eighths of a degree make one notch. Integer division leaves the remainder with its sign.
    // Example: 50 then 80 add up to 130, giving 1 notch with 10 kept. -130 gives -1 with -10 kept.
    const int notches = wheelRest_ / 120;
    wheelRest_ -= notches * 120;
    if (notches != 0)
        emit wheeled(notches, event->modifiers(), event->position());
    event->accept();
}

bool DrawingSurface::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        const auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture)
            emit pinched(gesture->value(), gesture->position());
        // Every native gesture is taken here, even one that is not a zoom.
        return true;
    }
    return QWidget::event(event);
}

// Space belongs to the window, which drags the picture while it is held.
void DrawingSurface::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        event->ignore();
        return;
    }
    // Each key press emits, even one whose code is 0, such as Control or Alt.
    emit keyPressed(keyCodeOf(*event), shiftMaskOf(event->modifiers()));
    if (isModifierKey(*event))
        emit modifiersChanged(modifiersAfter(*event, true));
}

void DrawingSurface::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        event->ignore();
        return;
    }
    // Only modifier keys report their release.
    if (isModifierKey(*event))
        emit modifiersChanged(modifiersAfter(*event, false));
}

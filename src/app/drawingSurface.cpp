#include "drawingSurface.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "units.h"

namespace {

constexpr double fullTurn = 2 * std::numbers::pi;
constexpr QRgb white = 0xffffffff;

QRgb rgbOf(ports::Rgb color) { return qRgb(color.red, color.green, color.blue); }

double px(double twips) { return twips / twipsPerPixel; }

bool allFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Held to the range of float, where bounds far off the surface all behave
// the same.
float boundOf(double value)
{
    constexpr double largest = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -largest, largest));
}

// Exactly, where QTransform's comparison allows for rounding.
bool sameTransform(const QTransform& a, const QTransform& b)
{
    return a.m11() == b.m11() && a.m12() == b.m12() && a.m13() == b.m13() && a.m21() == b.m21() && a.m22() == b.m22() &&
           a.m23() == b.m23() && a.m31() == b.m31() && a.m32() == b.m32() && a.m33() == b.m33();
}

// Device pixels whose centres lie within a surface length.
int devicePixels(double length, double scale) { return std::max(0, static_cast<int>(std::ceil(length * scale - 0.5))); }

// The counter-clockwise sweep from `start` to `end`: a full turn or more is
// the whole circle, a negative difference goes round once more.
double sweepOf(double start, double end)
{
    double sweep = end - start;
    if (sweep >= fullTurn)
        return fullTurn;
    if (sweep < 0) {
        sweep = std::fmod(sweep, fullTurn);
        if (sweep < 0)
            sweep += fullTurn;
    }
    return sweep;
}

// The directions of an arc, y up: counter-clockwise by `sweep` from the
// direction `from` to the direction `to`.
class Sector {
public:
    Sector(double sweep, QPointF from, QPointF to) : sweep_(sweep), from_(from), to_(to) { }

    bool whole() const { return sweep_ >= fullTurn; }
    QPointF from() const { return from_; }
    QPointF to() const { return to_; }

    // A zero sweep holds its end points only; they are drawn on their own.
    bool contains(double x, double y) const
    {
        if (whole())
            return true;
        if (sweep_ == 0)
            return false;
        const double fromStart = from_.x() * y - from_.y() * x;
        const double toEnd = x * to_.y() - y * to_.x();
        return sweep_ <= std::numbers::pi ? fromStart >= 0 && toEnd >= 0 : fromStart >= 0 || toEnd >= 0;
    }

private:
    double sweep_;
    QPointF from_, to_;
};

// The bounds of an arc on the screen (y down): its end points and the
// extreme points of the circle its sweep passes.
QRectF arcBox(double cx, double cy, double r, const Sector& sector)
{
    if (sector.whole())
        return QRectF(cx - r, cy - r, 2 * r, 2 * r);
    double left = std::min(sector.from().x(), sector.to().x());
    double right = std::max(sector.from().x(), sector.to().x());
    double low = std::min(sector.from().y(), sector.to().y());
    double high = std::max(sector.from().y(), sector.to().y());
    if (sector.contains(1, 0))
        right = 1;
    if (sector.contains(-1, 0))
        left = -1;
    if (sector.contains(0, 1))
        high = 1;
    if (sector.contains(0, -1))
        low = -1;
    return QRectF(QPointF(cx + left * r, cy - high * r), QPointF(cx + right * r, cy - low * r));
}

// A part of the view whose pixels lie side by side in the layer: view pixel
// (X, Y) is kept at (X, Y) + shift.
struct Piece {
    QRect view;
    QPoint shift;
};

// The pieces of `area` in a layer whose rows and columns wrap round: view
// pixel (X, Y) is kept at ((X, Y) + wrap) modulo the layer's size.
std::vector<Piece> piecesOf(const QRect& area, QPoint wrap, QSize size)
{
    const int seamX = size.width() - wrap.x();
    const int seamY = size.height() - wrap.y();
    std::vector<Piece> pieces;
    for (const bool right : {false, true}) {
        for (const bool low : {false, true}) {
            const QRect part(right ? seamX : 0, low ? seamY : 0, right ? size.width() - seamX : seamX,
                             low ? size.height() - seamY : seamY);
            if (!(part & area).isEmpty())
                pieces.push_back({part & area, QPoint(right ? wrap.x() - size.width() : wrap.x(),
                                                      low ? wrap.y() - size.height() : wrap.y())});
        }
    }
    return pieces;
}

int wrapped(int value, int size) { return ((value % size) + size) % size; }

// The image as drawn on white paper, in the layer's format.
QImage opaqueImage(const QImage& image)
{
    if (image.isNull() || image.format() == QImage::Format_RGB32)
        return image;
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    return opaque;
}

}  // namespace

// Writes the surface into the layer, one device pixel at a time. View pixel
// (X, Y) shows the surface's device pixel (X, Y) - offset and is kept in the
// layer at (X, Y) + storageShift; only pixels inside `area` are written.
// Each primitive sets the pixels of points it computes from its own geometry
// alone, never from the area, so an area drawn in pieces gets the same pixels
// as the area drawn whole.
class DrawingSurface::LayerWriter {
public:
    LayerWriter(QImage& layer, const QRect& area, QPoint offset, QPoint storageShift, double scale)
        : bits_(layer.bits()), stride_(layer.bytesPerLine()), area_(area), offset_(offset), shift_(storageShift),
          scale_(scale), left_(area.left() - offset.x()), right_(area.right() - offset.x()),
          top_(area.top() - offset.y()), bottom_(area.bottom() - offset.y())
    { }

    // The part of the area the image is stretched into: (0, 0, drawn) on
    // the surface.
    QRect imageArea(QSize drawn, QSize surface) const
    {
        const QSize pixels(devicePixels(std::min(drawn.width(), surface.width()), scale_),
                           devicePixels(std::min(drawn.height(), surface.height()), scale_));
        return QRect(offset_, pixels) & area_;
    }

    // The window's colour, white paper over the surface, except `skipped`.
    void paper(QSize surface, QRgb window, const QRect& skipped)
    {
        const QRect paper =
            QRect(offset_, QSize(devicePixels(surface.width(), scale_), devicePixels(surface.height(), scale_))) &
            area_;
        for (int y = area_.top(); y <= area_.bottom(); ++y) {
            const auto fill = [&](int from, int to, QRgb color) {
                if (to > from)
                    std::fill(at(from, y), at(from, y) + (to - from), color);
            };
            if (y < paper.top() || y > paper.bottom() || paper.isEmpty()) {
                fill(area_.left(), area_.right() + 1, window);
                continue;
            }
            fill(area_.left(), paper.left(), window);
            fill(paper.right() + 1, area_.right() + 1, window);
            if (y < skipped.top() || y > skipped.bottom() || skipped.isEmpty()) {
                fill(paper.left(), paper.right() + 1, white);
            } else {
                fill(paper.left(), skipped.left(), white);
                fill(skipped.right() + 1, paper.right() + 1, white);
            }
        }
    }

    // Every pixel of `target` takes the image pixel under its centre, white
    // where there is none. Rows from the same image row are copies.
    void image(const QImage& image, const QTransform& toSurface, const QRect& target)
    {
        bool invertible = false;
        const QTransform toImage = toSurface.inverted(&invertible);
        std::vector<int> columns(static_cast<std::size_t>(std::max(0, target.width())), -1);
        for (int x = target.left(); x <= target.right() && invertible; ++x) {
            const double u = std::floor(toImage.m11() * centreOf(x - offset_.x()) + toImage.dx());
            if (u >= 0 && u < image.width())
                columns[static_cast<std::size_t>(x - target.left())] = static_cast<int>(u);
        }
        const QRgb* previous = nullptr;
        double previousRow = -1;
        for (int y = target.top(); y <= target.bottom(); ++y) {
            QRgb* row = at(target.left(), y);
            const double v = std::floor(toImage.m22() * centreOf(y - offset_.y()) + toImage.dy());
            if (!invertible || v < 0 || v >= image.height()) {
                std::fill(row, row + columns.size(), white);
                continue;
            }
            if (previous && v == previousRow) {
                std::copy(previous, previous + columns.size(), row);
                continue;
            }
            const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(v)));
            for (std::size_t i = 0; i < columns.size(); ++i)
                row[i] = columns[i] >= 0 ? source[columns[i]] : white;
            previous = row;
            previousRow = v;
        }
    }

    // Whether a primitive within `box` can reach the area; a pixel's margin
    // covers the rounding of the box.
    bool reaches(const Box& box) const
    {
        return box.left * scale_ < right_ + 2 && box.right * scale_ >= left_ - 1 && box.top * scale_ < bottom_ + 2 &&
               box.bottom * scale_ >= top_ - 1;
    }

    void dot(double x, double y, QRgb color) { plot(x * scale_, y * scale_, color); }

    // One pixel a column (a row when steep): where the line is at the
    // column's centre, held to the segment's ends.
    void line(double x1, double y1, double x2, double y2, QRgb color)
    {
        x1 *= scale_, y1 *= scale_, x2 *= scale_, y2 *= scale_;
        const bool steep = std::fabs(y2 - y1) > std::fabs(x2 - x1);
        if (steep) {
            std::swap(x1, y1);
            std::swap(x2, y2);
        }
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const double slope = x2 > x1 ? (y2 - y1) / (x2 - x1) : 0;
        const double first = std::max(std::floor(x1), steep ? top_ : left_);
        const double last = std::min(std::floor(x2), steep ? bottom_ : right_);
        for (double i = first; i <= last; ++i) {
            const double along = std::clamp(i + 0.5, x1, x2);
            const double across = y1 + (along - x1) * slope;
            if (steep)
                plot(across, i, color);
            else
                plot(i, across, color);
        }
    }

    // The circle's point at each column's centre where it is flatter than
    // 45 degrees and at each row's centre elsewhere, the ones in the sector
    // and inside `box` (where all of the arc lies), and the arc's ends.
    void arc(double cx, double cy, double r, const Sector& sector, const Box& box, QRgb color)
    {
        cx *= scale_, cy *= scale_, r *= scale_;
        const double half = r * std::numbers::sqrt2 / 2;
        const double first = std::max({std::floor(cx - half), left_, std::floor(box.left * scale_) - 1});
        const double last = std::min({std::floor(cx + half), right_, std::floor(box.right * scale_) + 1});
        for (double i = first; i <= last; ++i) {
            const double x = std::clamp(i + 0.5, cx - half, cx + half);
            const double t = std::sqrt(std::max(0.0, r * r - (x - cx) * (x - cx)));
            for (double y : {cy - t, cy + t})
                if (sector.contains(x - cx, cy - y))
                    plot(x, y, color);
        }
        const double top = std::max({std::floor(cy - half), top_, std::floor(box.top * scale_) - 1});
        const double bottom = std::min({std::floor(cy + half), bottom_, std::floor(box.bottom * scale_) + 1});
        for (double i = top; i <= bottom; ++i) {
            const double y = std::clamp(i + 0.5, cy - half, cy + half);
            const double t = std::sqrt(std::max(0.0, r * r - (y - cy) * (y - cy)));
            for (double x : {cx - t, cx + t})
                if (sector.contains(x - cx, cy - y))
                    plot(x, y, color);
        }
        if (!sector.whole()) {
            plot(cx + r * sector.from().x(), cy - r * sector.from().y(), color);
            plot(cx + r * sector.to().x(), cy - r * sector.to().y(), color);
        }
    }

private:
    double centreOf(int devicePixel) const { return (devicePixel + 0.5) / scale_; }

    // View pixel (x, y) in the layer.
    QRgb* at(int x, int y) const
    {
        return reinterpret_cast<QRgb*>(bits_ + static_cast<qsizetype>(y + shift_.y()) * stride_) + (x + shift_.x());
    }

    // (u, v): a point in device pixels of the surface.
    void plot(double u, double v, QRgb color)
    {
        u = std::floor(u);
        v = std::floor(v);
        if (!(u >= left_ && u <= right_ && v >= top_ && v <= bottom_))
            return;
        *at(static_cast<int>(u) + offset_.x(), static_cast<int>(v) + offset_.y()) = color;
    }

    uchar* bits_;
    qsizetype stride_;
    QRect area_;
    QPoint offset_;
    QPoint shift_;
    double scale_;
    double left_, right_, top_, bottom_;  // the area in device pixels of the surface
};

int shiftMaskOf(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

int keyCodeOf(const QKeyEvent& event)
{
    const int key = event.key();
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
    default: return 0;
    }
}

DrawingSurface::DrawingSurface(QWidget* viewport) : QWidget(viewport)
{
    setObjectName("Picture2");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::CrossCursor);
}

void DrawingSurface::setPlacement(QPoint origin, QSize size)
{
    if (size != surfaceSize_)
        invalidateLayer();
    origin_ = origin;
    surfaceSize_ = size;
    requestRepaint();
}

void DrawingSurface::setImage(const QImage& image, const QTransform& toSurface, QSize drawnSize)
{
    Q_ASSERT(toSurface.type() <= QTransform::TxScale);
    if (image.cacheKey() == imageKey_ && !image_.isNull() && sameTransform(toSurface, imageTransform_) &&
        drawnSize == imageSize_)
        return;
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
    image_ = QImage();
    imageKey_ = 0;
    invalidateLayer();
    requestRepaint();
}

bool DrawingSurface::Shape::sameAs(const Shape& other) const
{
    return kind == other.kind && color == other.color && a == other.a && b == other.b && c == other.c && d == other.d &&
           e == other.e;
}

DrawingSurface::Box DrawingSurface::measure(Shape& shape)
{
    QRectF box;
    switch (shape.kind) {
    case Shape::Dot: box = QRectF(shape.a, shape.b, 0, 0); break;
    case Shape::Line: box = QRectF(QPointF(shape.a, shape.b), QPointF(shape.c, shape.d)).normalized(); break;
    case Shape::Circle:
    case Shape::Arc:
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
    if (count_ < shapes_.size() && shapes_[count_].sameAs(shape)) {
        ++count_;
        return;
    }
    if (!allFinite({shape.a, shape.b, shape.c, shape.d, shape.e}))
        return;
    const Box box = measure(shape);
    if (count_ < layerShapes_)
        invalidateLayer();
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
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle))
        return;
    const double sweep = sweepOf(startAngle, endAngle);
    add({sweep >= fullTurn ? Shape::Circle : Shape::Arc, rgbOf(color), px(cx), px(cy), std::fabs(px(r)),
         sweep >= fullTurn ? 0 : startAngle, sweep});
}

void DrawingSurface::clear()
{
    count_ = 0;
    requestRepaint();
}

// One repaint a batch of changes: a redraw of 20,001 elements asks once.
void DrawingSurface::requestRepaint()
{
    if (repaintRequested_)
        return;
    repaintRequested_ = true;
    update();
}

void DrawingSurface::invalidateLayer() { layerValid_ = false; }

QPointF DrawingSurface::toSurface(QPointF widgetPosition) const { return widgetPosition - QPointF(origin_); }

void DrawingSurface::paintEvent(QPaintEvent*)
{
    repaintRequested_ = false;
    bringLayerUpToDate();
    QPainter painter(this);
    const double scale = layer_.devicePixelRatio();
    for (const Piece& piece : piecesOf(layer_.rect(), wrap_, layer_.size()))
        painter.drawImage(QRectF(QPointF(piece.view.topLeft()) / scale, QSizeF(piece.view.size()) / scale), layer_,
                          QRectF(piece.view.translated(piece.shift)));
}

void DrawingSurface::changeEvent(QEvent* event)
{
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
    if (layer_.size() != deviceSize || layer_.devicePixelRatio() != scale) {
        layer_ = QImage(deviceSize, QImage::Format_RGB32);
        layer_.setDevicePixelRatio(scale);
        wrap_ = QPoint();
        invalidateLayer();
    }
    if (count_ < layerShapes_)
        invalidateLayer();
    dropShapesFrom(count_);
    if (layer_.isNull())
        return;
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
    if (std::abs(delta.x()) >= width || std::abs(delta.y()) >= height) {
        drawLayer(layer_.rect(), layerShapes_);
        return;
    }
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
        const QRect imageArea = image_.isNull() ? QRect() : writer.imageArea(imageSize_, surfaceSize_);
        writer.paper(surfaceSize_, palette().color(QPalette::Window).rgb(), imageArea);
        if (!imageArea.isEmpty())
            writer.image(image_, imageTransform_, imageArea);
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
    emit moved(pixelsToTwips(p.x()), pixelsToTwips(p.y()));
}

// Fine-grained wheels and touchpads send parts of a notch: they add up.
void DrawingSurface::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    wheelRest_ += delta.y() != 0 ? delta.y() : delta.x();
    const int notches = wheelRest_ / 120;
    wheelRest_ -= notches * 120;
    if (notches != 0)
        emit wheeled(notches, event->modifiers());
    event->accept();
}

void DrawingSurface::keyPressEvent(QKeyEvent* event)
{
    emit keyPressed(keyCodeOf(*event), shiftMaskOf(event->modifiers()));
}

#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QTransform>
#include <cmath>
#include <numbers>
#include <vector>

// The drawing surface's pixels: its own 1-pixel lines, dots, circles and
// arcs and the image sampled at each pixel's centre, written into a layer
// whose rows and columns wrap round. Every pixel depends on the shape and the
// surface only, so a view drawn in strips equals the view drawn whole.

namespace layer {

// Bounds of every point a shape draws, in pixels of the surface.
struct PixelBox {
    float left, top, right, bottom;
};

inline constexpr double fullTurn = 2 * std::numbers::pi;
inline constexpr QRgb white = 0xffffffff;

// Device pixels whose centres lie within a surface length.
int devicePixels(double length, double scale);

// The counter-clockwise sweep from `start` to `end`: a full turn or more is
// the whole circle, a negative difference goes round once more.
double sweepOf(double start, double end);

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
QRectF arcBox(double cx, double cy, double r, const Sector& sector);

// A part of the view whose pixels lie side by side in the layer: view pixel
// (X, Y) is kept at (X, Y) + shift.
struct Piece {
    QRect view;
    QPoint shift;
};

// The pieces of `area` in a layer whose rows and columns wrap round: view
// pixel (X, Y) is kept at ((X, Y) + wrap) modulo the layer's size.
std::vector<Piece> piecesOf(const QRect& area, QPoint wrap, QSize size);

// A position in a layer whose rows or columns wrap round.
int wrapped(int value, int size);

// Writes the surface into the layer, one device pixel at a time. View pixel
// (X, Y) shows the surface's device pixel (X, Y) - offset and is kept in the
// layer at (X, Y) + storageShift; only pixels inside `area` are written.
// Each primitive sets the pixels of points it computes from its own geometry
// alone, never from the area, so an area drawn in pieces gets the same pixels
// as the area drawn whole.
class LayerWriter {
public:
    LayerWriter(QImage& layer, const QRect& area, QPoint offset, QPoint storageShift, double scale)
        : bits_(layer.bits()), stride_(layer.bytesPerLine()), area_(area), offset_(offset), shift_(storageShift),
          scale_(scale), left_(area.left() - offset.x()), right_(area.right() - offset.x()),
          top_(area.top() - offset.y()), bottom_(area.bottom() - offset.y())
    { }

    // The part of the area the image is stretched into: (0, 0, drawn) on
    // the surface.
    QRect imageArea(QSize drawn, QSize surface) const;

    // The window's colour, white paper over the surface, except `skipped`.
    void paper(QSize surface, QRgb window, const QRect& skipped);

    // Every pixel of `target` takes the image pixel under its centre, white
    // where there is none. Rows from the same image row are copies.
    void image(const QImage& image, const QTransform& toSurface, const QRect& target);

    // Whether a primitive within `box` can reach the area; a pixel's margin
    // covers the rounding of the box.
    bool reaches(const PixelBox& box) const
    {
        return box.left * scale_ < right_ + 2 && box.right * scale_ >= left_ - 1 && box.top * scale_ < bottom_ + 2 &&
               box.bottom * scale_ >= top_ - 1;
    }

    void dot(double x, double y, QRgb color) { plot(x * scale_, y * scale_, color); }

    // One pixel a column (a row when steep): where the line is at the
    // column's centre, held to the segment's ends.
    void line(double x1, double y1, double x2, double y2, QRgb color);

    // The circle's point at each column's centre where it is flatter than
    // 45 degrees and at each row's centre elsewhere, the ones in the sector
    // and inside `box` (where all of the arc lies), and the arc's ends.
    void arc(double cx, double cy, double r, const Sector& sector, const PixelBox& box, QRgb color);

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

}  // namespace layer

/*
 * Implements the pixel writer's helpers and primitives. Each primitive scales its surface
 * coordinates to device pixels, walks the columns or rows of its shape cut to the writer's area,
 * and hands each computed point to plot, which floors it and drops it outside the area. Paper and
 * image write layer rows directly through at. piecesOf and wrapped give positions in a layer whose
 * rows and columns wrap round.
 */
#include "layerWriter.h"

#include <algorithm>
#include <cmath>

namespace layer {

// Counts the device pixels k whose centre k + 0.5 lies below length × scale: length 10 at scale
// 1.25 gives 12.5, and ceil(12.0) = 12. A negative length gives 0.
int devicePixels(double length, double scale) { return std::max(0, static_cast<int>(std::ceil(length * scale - 0.5))); }

double sweepOf(double start, double end)
{
    double sweep = end - start;
    if (sweep >= fullTurn)
        return fullTurn;
    // Only a negative difference is folded: start 1.5π and end 0.5π give -π, fmod keeps -π, and
    // adding a turn gives π. A positive difference under a full turn is returned as it is.
    if (sweep < 0) {
        sweep = std::fmod(sweep, fullTurn);
        if (sweep < 0)
            sweep += fullTurn;
    }
    return sweep;
}

QRectF arcBox(double cx, double cy, double r, const Sector& sector)
{
    if (sector.whole())
        return QRectF(cx - r, cy - r, 2 * r, 2 * r);
    double left = std::min(sector.from().x(), sector.to().x());
    double right = std::max(sector.from().x(), sector.to().x());
    double low = std::min(sector.from().y(), sector.to().y());
    double high = std::max(sector.from().y(), sector.to().y());
    // The box starts as that of the two end points on the unit circle and is widened to each axis
    // extreme the sector passes. y is flipped at the end because the sector is y up and the screen
    // y down.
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

std::vector<Piece> piecesOf(const QRect& area, QPoint wrap, QSize size)
{
    // seamX is the view column stored at layer column 0. Width 100 with wrap.x 30 gives 70, so
    // view columns 0 to 69 shift by 30 to 30 to 99, and columns 70 onwards shift by 30 − 100 = −70
    // to 0 onwards.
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

// The second modulo brings negative values into range: wrapped(-3, 100) is 97.
int wrapped(int value, int size) { return ((value % size) + size) % size; }

QRect LayerWriter::imageArea(QSize drawn, QSize surface) const
{
    const QSize pixels(devicePixels(std::min(drawn.width(), surface.width()), scale_),
                       devicePixels(std::min(drawn.height(), surface.height()), scale_));
    return QRect(offset_, pixels) & area_;
}

void LayerWriter::paper(QSize surface, QRgb window, const QRect& skipped)
{
    const QRect paper =
        QRect(offset_, QSize(devicePixels(surface.width(), scale_), devicePixels(surface.height(), scale_))) & area_;
    for (int y = area_.top(); y <= area_.bottom(); ++y) {
        const auto fill = [&](int from, int to, QRgb color) {
            if (to > from)
                std::fill(at(from, y), at(from, y) + (to - from), color);
        };
        // Rows outside the paper are all window colour. Paper rows get window colour left and
        // right of the paper and white inside it, except the columns of `skipped`, which keep what
        // they held.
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

void LayerWriter::image(const QImage& image, const QTransform& toSurface, const QRect& target)
{
    bool invertible = false;
    const QTransform toImage = toSurface.inverted(&invertible);
    std::vector<int> columns(static_cast<std::size_t>(std::max(0, target.width())), -1);
    for (int x = target.left(); x <= target.right() && invertible; ++x) {
        // Only the transform's scale and translation are read. Each target column is mapped to its
        // image column once, at the pixel centre, and -1 marks columns outside the image, which
        // are written white.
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

void LayerWriter::line(double x1, double y1, double x2, double y2, QRgb color)
{
    // Coordinates become device pixels first. A steep line swaps axes so the loop runs along the
    // longer extent, and the ends are ordered so it runs forward.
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
        // Clamping keeps the end pixels on the segment: from x 1.7 to 3.2, column 1 is sampled at
        // 1.7 rather than 1.5, and column 3 at 3.2 rather than 3.5.
        const double along = std::clamp(i + 0.5, x1, x2);
        const double across = y1 + (along - x1) * slope;
        if (steep)
            plot(across, i, color);
        else
            plot(i, across, color);
    }
}

void LayerWriter::arc(double cx, double cy, double r, const Sector& sector, const PixelBox& box, QRgb color)
{
    cx *= scale_, cy *= scale_, r *= scale_;
    // Columns within r/√2 of the centre are where the circle is flatter than 45 degrees. r 10
    // gives half 7.07, so with cx 50 the columns run from 42 to 57, further cut to the area and to
    // the box with a pixel of margin.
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
    // The ends are plotted on their own, so a zero sweep, which the sector rejects everywhere,
    // still shows its end points.
    if (!sector.whole()) {
        plot(cx + r * sector.from().x(), cy - r * sector.from().y(), color);
        plot(cx + r * sector.to().x(), cy - r * sector.to().y(), color);
    }
}

}  // namespace layer

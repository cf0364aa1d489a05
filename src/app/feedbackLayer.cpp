/*
 * Holds the highlight shapes and the pointer shapes, which are painted over the drawing surface on
 * every paint and never into its layer. Highlights arrive through the canvas-port calls. These
 * ignore the colour, drop shapes with numbers that are not finite, store them in pixels and update
 * the whole owner widget. clear empties them. pointerRegion tells the owner which widget pixels
 * the pointer shapes cover, so a change repaints only the old and new regions. paint shifts the
 * painter by the surface's origin and draws highlights, then pointer shapes, between a save and a
 * restore.
 */
#include "feedbackLayer.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "units.h"

namespace {

// A colour no element is drawn in, so that what a delete would take stands out.
const QColor highlightColor(255, 128, 0, 200);
const QColor snapColor(255, 128, 0);
// Raster snap's marker is of another colour than the element snap's square.
const QColor rasterColor(0, 150, 0);
constexpr int highlightWidth = 5;
constexpr double snapHalf = 6;  // pixels from the snap point to its square's sides

// The painter takes sixteenths of a degree, counter-clockwise on the screen.
int sixteenths(double radians) { return static_cast<int>(std::lround(radians * 180 / std::numbers::pi * 16)); }

}  // namespace

namespace {

// The part of a line inside a rectangle, as the range [first, last] of its
// parameter; empty (first > last) when it misses.
std::pair<double, double> insideOf(const QLineF& line, const QRectF& area)
{
    // Each axis narrows [first, last] to where the line lies between that axis's low and high
    // bounds. Example: x from 0 to 100 against sides 25 and 50 gives 0.25 to 0.5.
    double first = 0;
    double last = 1;
    const double d[2] = {line.dx(), line.dy()};
    const double from[2] = {line.x1(), line.y1()};
    const double low[2] = {area.left(), area.top()};
    const double high[2] = {area.right(), area.bottom()};
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] == 0) {
            // A line parallel to this axis lies wholly outside it or is not limited by it. {1, 0}
            // is the empty result.
            if (from[axis] < low[axis] || from[axis] > high[axis])
                return {1, 0};
            continue;
        }
        double t1 = (low[axis] - from[axis]) / d[axis];
        double t2 = (high[axis] - from[axis]) / d[axis];
        // For a line running toward smaller x or y, the high bound is met first.
        if (t1 > t2)
            std::swap(t1, t2);
        first = std::max(first, t1);
        last = std::min(last, t2);
    }
    return {first, last};
}

constexpr double pieceLength = 48;

// The pixels along a line within `visible`, in short pieces.
QRegion lineRegion(const QLineF& line, const QRect& visible)
{
    QRegion region;
    // The rectangle is widened by 2 pixels, as each piece is.
    const auto [first, last] = insideOf(line, QRectF(visible).adjusted(-2, -2, 2, 2));
    // Pieces of at most pieceLength pixels keep the region close along a diagonal instead of
    // covering its whole bounding box. Example: a visible part 100 pixels long gives 3 pieces. On
    // a miss the count is 1, but the loop's first <= last test adds nothing.
    const int pieces = std::max(1, static_cast<int>(std::ceil((last - first) * line.length() / pieceLength)));
    for (int i = 0; i < pieces && first <= last; ++i) {
        const QRectF piece(line.pointAt(first + (last - first) * i / pieces),
                           line.pointAt(first + (last - first) * (i + 1) / pieces));
        // The 2-pixel pad covers the pen around the line before rounding out to whole pixels.
        region += piece.normalized().adjusted(-2, -2, 2, 2).toAlignedRect() & visible;
    }
    return region;
}

}  // namespace

QRegion FeedbackLayer::pointerRegion(QPoint origin, const QRect& visible) const
{
    QRegion region;
    if (pointer_.preview)
        region += lineRegion(pointer_.preview->translated(origin), visible);
    // Each pair of neighbouring followed points is one segment of the polyline.
    for (qsizetype i = 1; i < pointer_.followed.size(); ++i)
        region += lineRegion(QLineF(pointer_.followed[i - 1], pointer_.followed[i]).translated(origin), visible);
    for (const std::optional<QPointF>& marker : {pointer_.snapMarker, pointer_.rasterMarker}) {
        if (!marker)
            continue;
        // Reach is the marker's half size plus 2, which covers the 2-pixel pen of the square,
        // diamond, circle or cross.
        const double reach = snapHalf + 2;
        const QRectF square(*marker + QPointF(origin) - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach));
        region += square.toAlignedRect() & visible;
    }
    return region;
}

void FeedbackLayer::add(const Shape& shape)
{
    if (!allFinite({shape.a, shape.b, shape.c, shape.d, shape.e}))
        return;
    highlight_.push_back(shape);
    owner_.update();
}

void FeedbackLayer::dot(double x, double y, ports::Rgb) { add({Shape::Dot, px(x), px(y), 0, 0, 0}); }

void FeedbackLayer::line(double x1, double y1, double x2, double y2, ports::Rgb)
{
    add({Shape::Line, px(x1), px(y1), px(x2), px(y2), 0});
}

void FeedbackLayer::circle(double cx, double cy, double r, ports::Rgb)
{
    add({Shape::Arc, px(cx), px(cy), std::fabs(px(r)), 0, 2 * std::numbers::pi});
}

void FeedbackLayer::arc(double cx, double cy, double r, double startAngle, double endAngle, ports::Rgb)
{
    double sweep = endAngle - startAngle;
    // A negative sweep gains a turn. Example: from 3π/2 to π/2 gives -π, then π.
    if (sweep < 0)
        sweep = std::fmod(sweep, 2 * std::numbers::pi) + 2 * std::numbers::pi;
    // The sweep is capped at one full turn.
    add({Shape::Arc, px(cx), px(cy), std::fabs(px(r)), startAngle, std::min(sweep, 2 * std::numbers::pi)});
}

void FeedbackLayer::clear()
{
    // Clearing an empty highlight asks for no update.
    if (highlight_.empty())
        return;
    highlight_.clear();
    owner_.update();
}

void FeedbackLayer::paint(QPainter& painter, QPoint origin) const
{
    if (highlight_.empty() && !pointer_.preview && !pointer_.snapMarker && !pointer_.rasterMarker &&
        pointer_.followed.isEmpty())
        return;
    painter.save();
    painter.translate(origin);
    paintHighlight(painter);
    paintPointerShapes(painter);
    painter.restore();
}

void FeedbackLayer::paintHighlight(QPainter& painter) const
{
    if (highlight_.empty())
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(highlightColor, highlightWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    for (const Shape& s : highlight_) {
        switch (s.kind) {
        case Shape::Dot: painter.drawPoint(QPointF(s.a, s.b)); break;
        case Shape::Line: painter.drawLine(QPointF(s.a, s.b), QPointF(s.c, s.d)); break;
        case Shape::Arc:
            // drawArc takes the circle's bounding square, and a start and span in sixteenths of a
            // degree.
            painter.drawArc(QRectF(s.a - s.c, s.b - s.c, 2 * s.c, 2 * s.c), sixteenths(s.d), sixteenths(s.e));
            break;
        }
    }
}

// The preview is as thin as the overlay's lines; the snap marker a square
// around the point that a click takes.
void FeedbackLayer::paintPointerShapes(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    if (pointer_.preview) {
        // A pen of width 0 draws one device pixel wide at any scale.
        painter.setPen(QPen(QColor::fromRgb(pointer_.previewColor), 0));
        painter.drawLine(*pointer_.preview);
    }
    if (!pointer_.followed.isEmpty()) {
        painter.setPen(QPen(QColor::fromRgb(pointer_.followedColor), 2));
        painter.drawPolyline(pointer_.followed);
    }
    if (pointer_.snapMarker) {
        painter.setPen(QPen(snapColor, 2));
        const QPointF at = *pointer_.snapMarker;
        painter.drawRect(QRectF(at - QPointF(snapHalf, snapHalf), QSizeF(2 * snapHalf, 2 * snapHalf)));
    }
    paintRasterMarker(painter);
}

// A diamond on a corner or crossing, a circle on a stroke's end, a cross on
// the centre of a stroke.
void FeedbackLayer::paintRasterMarker(QPainter& painter) const
{
    if (!pointer_.rasterMarker)
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(rasterColor, 2));
    const QPointF at = *pointer_.rasterMarker;
    const double h = snapHalf;
    switch (pointer_.rasterKind) {
    case raster::SnapKind::Corner: {
        const QPointF diamond[] = {at + QPointF(0, -h), at + QPointF(h, 0), at + QPointF(0, h), at + QPointF(-h, 0)};
        painter.drawPolygon(diamond, 4);
        break;
    }
    case raster::SnapKind::End: painter.drawEllipse(at, h, h); break;
    case raster::SnapKind::Centre:
        painter.drawLine(at + QPointF(-h, -h), at + QPointF(h, h));
        painter.drawLine(at + QPointF(-h, h), at + QPointF(h, -h));
        break;
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

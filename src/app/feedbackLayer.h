#pragma once

#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRegion>
#include <optional>
#include <vector>

#include "raster/rasterSnap.h"
#include "ports/CanvasPort.h"

class QPainter;
class QWidget;

// What is drawn over the overlay of the drawing surface and never into it:
// the preview of the next segment, the snap markers, and the elements a
// delete would remove, highlighted. Positions are pixels of the surface; the
// highlight arrives through the canvas in twips, as the overlay does.
class FeedbackLayer : public ports::CanvasPort {
public:
    // The widget repainted when the highlight changes.
    explicit FeedbackLayer(QWidget& owner) : owner_(owner) { }

    struct PointerShapes {
        std::optional<QLineF> preview;
        QRgb previewColor = 0;
        std::optional<QPointF> snapMarker;
        // Where raster snap takes a click, and what it found there.
        std::optional<QPointF> rasterMarker;
        raster::SnapKind rasterKind = raster::SnapKind::Centre;
        // The stroke a click would follow, through the points it would pick.
        QPolygonF followed;
        QRgb followedColor = 0;
        bool operator==(const PointerShapes&) const = default;
    };
    void setPointerShapes(const PointerShapes& shapes) { pointer_ = shapes; }
    const PointerShapes& pointerShapes() const { return pointer_; }
    // The pixels of `visible` the pointer shapes touch, with the surface's
    // top-left corner at `origin`: a long preview gives short pieces along
    // it, not the rectangle it spans.
    QRegion pointerRegion(QPoint origin, const QRect& visible) const;

    void dot(double x, double y, ports::Rgb color) override;
    void line(double x1, double y1, double x2, double y2, ports::Rgb color) override;
    void circle(double cx, double cy, double r, ports::Rgb color) override;
    void arc(double cx, double cy, double r, double startAngle, double endAngle, ports::Rgb color) override;
    // The highlight shows elements only, which have no labels.
    void lineLabel(double, double, double, double, const std::string&, ports::Rgb) override { }
    void clear() override;

    // Everything, with the surface's top-left corner at `origin`.
    void paint(QPainter& painter, QPoint origin) const;

private:
    // A highlighted primitive in surface pixels: a dot (a, b), a line
    // (a, b)-(c, d), or an arc around (a, b) of radius c from the angle d
    // counter-clockwise by e radians.
    struct Shape {
        enum Kind { Dot, Line, Arc } kind;
        double a, b, c, d, e;
    };
    void add(const Shape& shape);
    void paintHighlight(QPainter& painter) const;
    void paintPointerShapes(QPainter& painter) const;
    void paintRasterMarker(QPainter& painter) const;

    QWidget& owner_;
    PointerShapes pointer_;
    std::vector<Shape> highlight_;
};

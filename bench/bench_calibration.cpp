// Calibration by control points beside the two-distance calibration, on
// synthetic scans of a sheet of known geometry: a border, a grid of check
// points, rectangles, arcs and circles, drawn through a known distortion
// (rotated 1.5 degrees, stretched 0.7 % in x, keystoned 0.5 %), blurred and
// noised. The border's four corners are clicked 0.3 px off and snapped to the
// strokes; each calibration is measured on 20 check points and on elements
// traced by snapped clicks and converted as the program converts them.
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "conversion/polylineConverter.h"
#include "geometry/controlPointFit.h"
#include "quietPorts.h"
#include "interaction/drawingPieces.h"
#include "raster/rasterSnap.h"
#include "raster/strokePieces.h"
#include "syntheticScan.h"
#include "timing.h"
#include "trace/settings.h"

using geometry::ControlPoint;
using geometry::ControlPointFit;
using geometry::FitModel;
using geometry::PlaneMap;
using geometry::Point;

namespace {

// Each of the five sheets is drawn through g, blurred and noised, then every calibration is built
// from the same snapped or unsnapped corner clicks and measured against the same traced clicks and
// followed strokes. Results pool into one Row per calibration, and fit times are taken afterwards
// on separate random grids. The border must stay first in shapes(): fitted and main take its
// corners as the control points, and measure pairs shapes() with tracedClicks by position. Row
// order is fixed by position too: two distances, then the three models, then projective on
// unsnapped clicks, then the true map.
constexpr double pi = geometry::pi;
constexpr double sheetWidth = 400;  // of the border, mm
constexpr double sheetHeight = 277;
constexpr double pixelsPerMm = 4;
constexpr int pictureWidth = 1760;
constexpr int pictureHeight = 1280;
constexpr double strokeWidth = 2;  // px
constexpr double blurSigma = 0.8;  // px
constexpr double noiseSigma = 4;  // grey levels
constexpr double clickError = 0.3;  // px
constexpr int sheets = 5;

// Row-major 3x3 product a·b, so in a chain of products the rightmost map is the first one applied
// to a point.
PlaneMap product(const PlaneMap& a, const PlaneMap& b)
{
    PlaneMap p;
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c) {
            p.m[3 * r + c] = 0;
            for (std::size_t k = 0; k < 3; ++k)
                p.m[3 * r + c] += a.m[3 * r + k] * b.m[3 * k + c];
        }
    return p;
}

// Drawing millimetres (y up) to the scan's pixels (y down): the sheet at
// 4 px/mm centred on the picture, stretched, turned and seen in perspective.
PlaneMap distortion()
{
    // Half the border in pixels: 400 * 4 / 2 = 800 and 277 * 4 / 2 = 554.
    const double halfWidth = sheetWidth * pixelsPerMm / 2, halfHeight = sheetHeight * pixelsPerMm / 2;
    // Scales to pixels, flips y and centres the sheet on the origin: drawing (0, 0) goes to (-800,
    // 554). Turning and keystoning then act about the sheet's middle.
    const PlaneMap centred{{pixelsPerMm, 0, -halfWidth, 0, -pixelsPerMm, halfHeight, 0, 0, 1}};
    const PlaneMap stretched{{1.007, 0, 0, 0, 1, 0, 0, 0, 1}};
    const double c = std::cos(1.5 * pi / 180), s = std::sin(1.5 * pi / 180);
    const PlaneMap turned{{c, -s, 0, s, c, 0, 0, 0, 1}};
    // The top of the sheet 0.5 % wider than its bottom.
    const PlaneMap keystoned{{1, 0, 0, 0, 1, 0, 0, 0.005 / (2 * halfHeight), 1}};
    // Moves the origin to the picture's centre, (880, 640).
    const PlaneMap placed{{1, 0, pictureWidth / 2.0, 0, 1, pictureHeight / 2.0, 0, 0, 1}};
    // Applied right to left: centre, stretch, turn, keystone, then place.
    return product(placed, product(keystoned, product(turned, product(stretched, centred))));
}

// Transposed cofactors without division by the determinant. This is a scalar multiple of the
// inverse, which is the same projective map once the homogeneous coordinate is divided out.
PlaneMap inverse(const PlaneMap& g)
{
    const auto& m = g.m;
    return PlaneMap{{m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
                     m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
                     m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]}};
}

// Angle in degrees anticlockwise from +x, in the drawing's y-up frame.
Point polar(Point centre, double radius, double degrees)
{
    return {centre.x + radius * std::cos(degrees * pi / 180), centre.y + radius * std::sin(degrees * pi / 180)};
}

// What is traced: a polygon in line mode, or points along an arc or around a
// circle as an open or closed polyline.
struct Shape {
    std::vector<Point> corners;  // polygons
    Point centre;  // arcs and circles
    double radius = 0;
    double from = 0, to = 0;  // degrees; a circle goes all round
    // Number of points traced along a curve; polygons ignore it.
    int clicks = 0;

    bool polygon() const { return !corners.empty(); }
    // Any curve spanning 360 degrees or more counts, so the circle from 10 to 370 starts its
    // clicks at 10 degrees.
    bool circle() const { return !polygon() && to - from >= 360; }

    std::vector<Point> tracedPoints() const
    {
        if (polygon()) {
            // A closed polygon repeats its first corner, so a rectangle gives 5 points and 4 edges
            // in line mode.
            std::vector<Point> chain = corners;
            chain.push_back(corners.front());
            return chain;
        }
        std::vector<Point> points;
        // A circle splits the turn into `clicks` steps so the last point does not repeat the
        // first. An arc uses clicks - 1 so that both ends are hit. For example, 16 clicks round a
        // circle fall 22.5 degrees apart and end at 337.5; 9 clicks on 200..340 fall 17.5 degrees
        // apart and end at 340.
        const int steps = circle() ? clicks : clicks - 1;
        for (int k = 0; k < clicks; ++k)
            points.push_back(polar(centre, radius, from + (to - from) * k / steps));
        return points;
    }
};

std::vector<Point> rectangle(double left, double bottom, double right, double top)
{
    return {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
}

const std::vector<Shape>& shapes()
{
    // Fields in order: corners, centre, radius, from, to, clicks. The vector is static, so the
    // Shape pointers held in FollowedCurve stay valid.
    static const std::vector<Shape> all{
        {rectangle(0, 0, sheetWidth, sheetHeight), {}, 0, 0, 0, 0},  // the border, first
        {rectangle(25, 25, 155, 105), {}, 0, 0, 0, 0},
        {rectangle(225, 175, 375, 255), {}, 0, 0, 0, 0},
        {{}, {305, 70}, 45, 0, 360, 16},
        {{}, {90, 205}, 30, 10, 370, 12},
        {{}, {200, 170}, 60, 200, 340, 9},
    };
    return all;
}

// The check points: small crosses in a grid, clear of the shapes.
std::vector<Point> checkPoints()
{
    // 5 columns by 4 rows gives 20 points.
    std::vector<Point> points;
    for (double y : {12.0, 140.0, 200.0, 265.0})
        for (double x : {15.0, 110.0, 200.0, 290.0, 385.0})
            points.push_back({x, y});
    return points;
}

QPointF onPicture(const PlaneMap& g, Point p)
{
    const Point q = g(p);
    return {q.x, q.y};
}

// The sheet as a scanner would see it through the distortion g.
QImage scanOf(const PlaneMap& g, std::mt19937& random)
{
    // Drawn sharp and antialiased on white, then turned into coverage, blurred and toned below.
    QImage sharp(pictureWidth, pictureHeight, QImage::Format_RGB32);
    sharp.fill(Qt::white);
    {
        QPainter painter(&sharp);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        for (const Shape& shape : shapes()) {
            QPainterPath path;
            if (shape.polygon()) {
                path.moveTo(onPicture(g, shape.corners.front()));
                for (const Point& corner : shape.corners)
                    path.lineTo(onPicture(g, corner));
                path.closeSubpath();
            } else {
                // Curves in steps of a quarter degree: far within a hundredth of a pixel.
                const int steps = static_cast<int>((shape.to - shape.from) * 4);
                path.moveTo(onPicture(g, polar(shape.centre, shape.radius, shape.from)));
                // Starts at k = 1 because moveTo already placed the first point.
                for (int k = 1; k <= steps; ++k)
                    path.lineTo(onPicture(g, polar(shape.centre, shape.radius,
                                                   shape.from + (shape.to - shape.from) * k / steps)));
            }
            painter.drawPath(path);
        }
        // Each cross has arms reaching 2.5 mm either side of its point, measured in the drawing
        // before distortion.
        for (const Point& p : checkPoints()) {
            painter.drawLine(onPicture(g, {p.x - 2.5, p.y}), onPicture(g, {p.x + 2.5, p.y}));
            painter.drawLine(onPicture(g, {p.x, p.y - 2.5}), onPicture(g, {p.x, p.y + 2.5}));
        }
    }
    // Ink coverage per pixel, 0 for white and 1 for black, taken from the grey level.
    std::vector<double> cover(static_cast<std::size_t>(pictureWidth) * pictureHeight);
    for (int y = 0; y < pictureHeight; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(sharp.constScanLine(y));
        for (int x = 0; x < pictureWidth; ++x)
            cover[static_cast<std::size_t>(y) * pictureWidth + static_cast<std::size_t>(x)] = 1 - qGray(row[x]) / 255.0;
    }
    // The shared generator feeds the noise, so every sheet's noise differs while runs repeat.
    return bench::toned(bench::blurred(cover, pictureWidth, pictureHeight, blurSigma), pictureWidth, pictureHeight,
                        235, 35, noiseSigma, random);
}

// Counts clicks that found no stroke; main adds them up per sheet.
struct Snapper {
    raster::GreyView view;
    int misses = 0;

    // Where a click at `click` lands: on the stroke, or where it fell.
    Point operator()(Point click)
    {
        const auto snap = raster::rasterSnap(view, {click.x, click.y}, trace::defaultSnapAperture);
        if (!snap) {
            ++misses;
            // On a miss the raw click is kept, so measuring goes on but carries the click's own
            // error.
            return click;
        }
        return {snap->point.x, snap->point.y};
    }
};

struct Calibration {
    std::string name;
    // Picture pixels to drawing millimetres; toPicture is its inverse direction.
    std::function<Point(Point)> toDrawing;
    std::function<Point(Point)> toPicture;
    // Followed strokes are fitted in the drawing's plane, as the window does
    // through a map that is no similarity; otherwise on the picture.
    bool fitsInPlane = false;
};

// Two distances, as the program has always measured them: the horizontal
// part of the bottom edge and the vertical part of the left edge, their true
// lengths typed. Its origin is the picture's corner; it is moved to the
// border's bottom-left click so that positions compare with the drawing's.
Calibration twoDistances(const std::vector<Point>& corners)
{
    // Corners follow the border's order: bottom-left, bottom-right, top-right, top-left. Index 1
    // therefore closes the bottom edge and index 3 the left edge.
    const Point origin = corners[0];
    // For example, bottom corners 1611 px apart in x give scaleX = 400 / 1611 ≈ 0.2483 mm/px. Any
    // turn of the sheet shortens this horizontal part.
    const double scaleX = sheetWidth / std::fabs(corners[1].x - corners[0].x);
    const double scaleY = sheetHeight / std::fabs(corners[3].y - corners[0].y);
    // y is flipped about the origin because picture rows grow downward. Unequal scales make the
    // map no similarity, so followed strokes are then fitted in the plane.
    return {"two distances (X, Y)",
            [=](Point p) { return Point{(p.x - origin.x) * scaleX, (origin.y - p.y) * scaleY}; },
            [=](Point d) { return Point{origin.x + d.x / scaleX, origin.y - d.y / scaleY}; }, scaleX != scaleY};
}

const char* modelName(FitModel model)
{
    switch (model) {
    case FitModel::Similarity: return "similarity";
    case FitModel::Affine: return "affine";
    case FitModel::Projective: return "projective";
    }
    return "";
}

std::optional<Calibration> fitted(FitModel model, const std::vector<Point>& corners)
{
    // The true border corners, paired by index with the clicked ones.
    const std::vector<Point> truth = shapes().front().corners;
    std::vector<ControlPoint> points;
    for (std::size_t k = 0; k < corners.size(); ++k)
        points.push_back({corners[k], truth[k], false});
    const geometry::FitResult result = geometry::fitControlPoints(points, model);
    const auto* fit = std::get_if<ControlPointFit>(&result);
    // A refused fit prints its message and yields no calibration, so that row gets no figures from
    // this sheet.
    if (!fit) {
        std::printf("%s refused: %s\n", modelName(model), std::get<geometry::FitRefusal>(result).message.c_str());
        return std::nullopt;
    }
    // Only the similarity fit leaves followed strokes to be fitted on the picture.
    return Calibration{modelName(model), fit->toDrawing, fit->toPicture, model != FitModel::Similarity};
}

// Every vector grows across all sheets; the printed figures pool the scans.
struct Figures {
    std::vector<double> checkPixels, checkMm;
    std::vector<double> edgeDegrees, lengthPercent, radiusPercent, followedRadiusPercent;
    int unmatched = 0;  // elements of another kind or number than the shape's
};

double rms(const std::vector<double>& values)
{
    double squares = 0;
    for (double v : values)
        squares += v * v;
    // Dividing by at least 1 makes an empty list give 0 instead of NaN.
    return std::sqrt(squares / static_cast<double>(std::max<std::size_t>(values.size(), 1)));
}

double worst(const std::vector<double>& values)
{
    // Largest absolute value; 0 when empty.
    double largest = 0;
    for (double v : values)
        largest = std::max(largest, std::fabs(v));
    return largest;
}

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The elements the program makes of a shape traced by the snapped clicks,
// taken into the drawing by the calibration.
std::vector<trace::TraceElement> converted(const Shape& shape, const std::vector<Point>& clicks,
                                           const Calibration& calibration)
{
    // Clicks are mapped into millimetres first, so the conversion works entirely in the drawing.
    std::vector<trace::TraceVertex> vertices;
    for (const Point& click : clicks) {
        const Point d = calibration.toDrawing(click);
        vertices.push_back({d.x, d.y});
    }
    conversion::PolylinePick pick;
    pick.vertices = vertices;
    pick.mode = shape.polygon() ? trace::TraceMode::Line
                                : (shape.circle() ? trace::TraceMode::ClosedPolyline : trace::TraceMode::OpenPolyline);
    pick.lineModeFlag = shape.polygon();
    pick.closedPolyline = shape.circle();
    // Shared by every call and overwritten each time. The returned copy of the first `count`
    // elements must be taken before the next conversion.
    static std::vector<trace::TraceElement> store(20001);
    std::int32_t count = 0;
    conversion::PolylineConverter converter;
    QuietPorts quiet;
    converter.convertPolyline(pick, conversion::ConversionSettings{}, store, count, quiet);
    return {store.begin(), store.begin() + count};
}

void measureShape(Figures& f, const Shape& shape, const std::vector<trace::TraceElement>& elements)
{
    if (shape.polygon()) {
        // Edges are compared by index with corners k to k+1, which only makes sense when the
        // counts agree. Otherwise every element made is counted as unmatched.
        if (elements.size() != shape.corners.size()) {
            f.unmatched += static_cast<int>(elements.size());
            return;
        }
        for (std::size_t k = 0; k < elements.size(); ++k) {
            const trace::TraceElement& e = elements[k];
            const double degrees = std::atan2(e.endY - e.startY, e.endX - e.startX) * 180 / pi;
            // Deviation from the nearest axis: 91.2 gives 1.2, and -179.9 gives -179.9 + 180 =
            // 0.1.
            f.edgeDegrees.push_back(degrees - 90 * std::round(degrees / 90));
            // The true edge length comes from the shape itself, and the wrap closes the last edge
            // back to corner 0.
            const double length = distance(shape.corners[k], shape.corners[(k + 1) % shape.corners.size()]);
            f.lengthPercent.push_back(100 * (std::hypot(e.endX - e.startX, e.endY - e.startY) - length) / length);
        }
        return;
    }
    for (const trace::TraceElement& e : elements) {
        if (e.kind != trace::ElementKind::Arc && e.kind != trace::ElementKind::Circle) {
            ++f.unmatched;
            continue;
        }
        // Each arc or circle made is compared with the single radius of its shape.
        f.radiusPercent.push_back(100 * (e.arc.radius - shape.radius) / shape.radius);
    }
}

// An arc or circle as the follower took it from one click on its middle.
struct FollowedCurve {
    // Points into the static shapes() vector.
    const Shape* shape = nullptr;
    raster::FollowedStroke stroke;
};

std::vector<FollowedCurve> followedCurves(const raster::GreyView& view, const PlaneMap& g)
{
    std::vector<FollowedCurve> curves;
    for (const Shape& shape : shapes()) {
        if (shape.polygon())
            continue;
        // An exact, unsnapped click at mid-span: the arc 200..340 is clicked at 270 degrees, the
        // circle 10..370 at 190.
        const Point click = g(polar(shape.centre, shape.radius, (shape.from + shape.to) / 2));
        const auto stroke = raster::followStroke(view, {click.x, click.y});
        // A stroke that cannot be followed is dropped, leaving fewer followed radii.
        if (stroke)
            curves.push_back({&shape, *stroke});
    }
    return curves;
}

// A followed curve into the drawing as the window takes it: its centreline
// fitted in the drawing's plane through a map that is no similarity, else on
// the picture; then the vertices from which the conversion makes those pieces.
std::vector<trace::TraceElement> convertedFollowed(const FollowedCurve& curve, const Calibration& calibration)
{
    trace::DrawingPlane plane;
    // Captures the calibration by reference; the plane lives only within this call.
    plane.toDrawing = [&](raster::SnapPoint p) {
        const Point d = calibration.toDrawing({p.x, p.y});
        return raster::SnapPoint{d.x, d.y};
    };
    // Units per pixel is the drawing length of one pixel step in x at the picture's centre.
    const raster::SnapPoint middle{pictureWidth / 2.0, pictureHeight / 2.0};
    const raster::SnapPoint o = plane.toDrawing(middle), e = plane.toDrawing({middle.x + 1, middle.y});
    plane.unitsPerPixel = std::hypot(e.x - o.x, e.y - o.y);
    raster::PieceVertices laid;
    std::vector<trace::TraceVertex> vertices;
    if (calibration.fitsInPlane) {
        // The stroke is moved into the plane and its pieces fitted in millimetres. The vertices
        // are laid out with the plane's units.
        const auto inPlane = raster::strokePieces(trace::strokeInPlane(curve.stroke, plane));
        laid = raster::pieceVertices(inPlane, curve.stroke.closed, plane.toUnits());
        for (const raster::SnapPoint& v : laid.vertices)
            vertices.push_back({v.x, v.y});
    } else {
        // Pieces are fitted on pixels, and only the resulting vertices are mapped into the
        // drawing.
        laid = raster::pieceVertices(raster::strokePieces(curve.stroke), curve.stroke.closed, raster::AxisMap{});
        for (const raster::SnapPoint& v : laid.vertices)
            vertices.push_back({plane.toDrawing(v).x, plane.toDrawing(v).y});
    }
    conversion::PolylinePick pick;
    pick.vertices = vertices;
    // Closure comes from the laid vertices, not from the shape.
    pick.mode = laid.closed ? trace::TraceMode::ClosedPolyline : trace::TraceMode::OpenPolyline;
    pick.closedPolyline = laid.closed;
    // A separate static store from the one used by `converted`.
    static std::vector<trace::TraceElement> store(20001);
    std::int32_t count = 0;
    conversion::PolylineConverter converter;
    QuietPorts quiet;
    converter.convertPolyline(pick, conversion::ConversionSettings{}, store, count, quiet);
    return {store.begin(), store.begin() + count};
}

void measure(Figures& f, const Calibration& calibration, const PlaneMap& g,
             const std::vector<std::vector<Point>>& tracedClicks, const std::vector<FollowedCurve>& followed)
{
    // Followed curves first, then check points, then clicked shapes, all into the same Figures.
    for (const FollowedCurve& curve : followed)
        for (const trace::TraceElement& e : convertedFollowed(curve, calibration)) {
            if (e.kind != trace::ElementKind::Arc && e.kind != trace::ElementKind::Circle) {
                ++f.unmatched;
                continue;
            }
            f.followedRadiusPercent.push_back(100 * (e.arc.radius - curve.shape->radius) / curve.shape->radius);
        }
    for (const Point& d : checkPoints()) {
        // Millimetres: the true picture position taken into the drawing. Pixels: the true drawing
        // position taken onto the picture. Each is compared with the exact counterpart.
        f.checkMm.push_back(distance(calibration.toDrawing(g(d)), d));
        f.checkPixels.push_back(distance(calibration.toPicture(d), g(d)));
    }
    // tracedClicks was built in shapes() order, so the indexes pair up.
    for (std::size_t s = 0; s < shapes().size(); ++s)
        measureShape(f, shapes()[s], converted(shapes()[s], tracedClicks[s], calibration));
}

// Control points on a grid of columns x rows over the sheet, each at random
// in the middle half of its cell, with 0.05 mm of typing and clicking error:
// for the time of a fit.
std::vector<ControlPoint> timingPoints(const PlaneMap& g, int columns, int rows, std::mt19937& random)
{
    // For example, on a 5 x 4 grid the column with index 2 takes x between (2.25 / 5) * 400 = 180
    // and (2.75 / 5) * 400 = 220 mm. The error goes only on the drawing side; picture positions
    // are exact.
    std::uniform_real_distribution<double> within(0.25, 0.75), error(-0.05, 0.05);
    std::vector<ControlPoint> points;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const Point d{sheetWidth * (column + within(random)) / columns,
                          sheetHeight * (row + within(random)) / rows};
            points.push_back({g(d), {d.x + error(random), d.y + error(random)}, false});
        }
    return points;
}

double fitMicroseconds(FitModel model, const std::vector<ControlPoint>& points)
{
    // Folding each result's variant index into a volatile keeps every fit call from being dropped.
    volatile double sink = 0;
    // Best of 200 runs, with milliseconds turned into microseconds.
    return 1000 * bestMilliseconds(200, [&](int) {
               const auto result = geometry::fitControlPoints(points, model);
               sink = sink + static_cast<double>(result.index());
           });
}

struct Row {
    std::string name;
    Figures figures;
    std::vector<double> micros;  // 4, 20 and 100 points
};

void printRow(const Row& row)
{
    const Figures& f = row.figures;
    std::printf("| %-22s | %8.3f | %8.4f | %8.3f | %8.4f | %8.4f | %8.4f | %8.4f | %8.4f |", row.name.c_str(),
                rms(f.checkPixels), rms(f.checkMm), worst(f.checkPixels), worst(f.checkMm), worst(f.edgeDegrees),
                worst(f.lengthPercent), worst(f.radiusPercent), worst(f.followedRadiusPercent));
    // Only the three fitted models carry timings; every other row prints a dash.
    if (row.micros.empty())
        std::printf(" %-17s |\n", "-");
    else
        std::printf(" %5.0f %5.0f %5.0f |\n", row.micros[0], row.micros[1], row.micros[2]);
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // A fixed seed, so every run draws the same noise and click directions.
    std::mt19937 random(20241214);
    const PlaneMap g = distortion();
    // This order fixes the row indexes used below: rows[m + 1] for models[m].
    const std::vector<FitModel> models{FitModel::Similarity, FitModel::Affine, FitModel::Projective};
    // The projective model once more on the clicks as they fell, and the
    // distortion itself: what tracing and converting cost without any
    // calibration error.
    std::vector<Row> rows{{"two distances (X, Y)", {}, {}}};
    for (FitModel model : models)
        rows.push_back({modelName(model), {}, {}});
    rows.push_back({"projective, unsnapped", {}, {}});
    rows.push_back({"the true map", {}, {}});
    // The exact inverse pair, fitted in the plane. It shows what tracing and conversion cost on
    // their own.
    const Calibration truth{"the true map", inverse(g), g, true};
    std::vector<double> cornerErrors;
    int snapMisses = 0, snaps = 0;

    for (int sheet = 0; sheet < sheets; ++sheet) {
        const QImage scan = scanOf(g, random);
        // The view reads the scan's bytes, so `scan` must outlive `snap` within this iteration.
        Snapper snap{{scan.constBits(), scan.width(), scan.height(), scan.bytesPerLine()}};
        std::uniform_real_distribution<double> direction(0, 2 * pi);
        std::vector<Point> corners, clicked;
        for (const Point& d : shapes().front().corners) {
            const double a = direction(random);
            const Point exact = g(d);
            // Exactly clickError from the true corner, in a random direction.
            clicked.push_back({exact.x + clickError * std::cos(a), exact.y + clickError * std::sin(a)});
            corners.push_back(snap(clicked.back()));
            // The snapped corner's distance from the true one, pooled for the header.
            cornerErrors.push_back(distance(corners.back(), exact));
        }
        std::vector<std::vector<Point>> tracedClicks;
        for (const Shape& shape : shapes()) {
            tracedClicks.emplace_back();
            for (const Point& d : shape.tracedPoints())
                tracedClicks.back().push_back(snap(g(d)));
        }
        const std::vector<FollowedCurve> followed = followedCurves(snap.view, g);
        snapMisses += snap.misses;
        // Four corner snaps plus one per traced click. Followed curves use the view directly and
        // are not counted.
        snaps += 4;
        for (const auto& clicks : tracedClicks)
            snaps += static_cast<int>(clicks.size());

        measure(rows[0].figures, twoDistances(corners), g, tracedClicks, followed);
        for (std::size_t m = 0; m < models.size(); ++m)
            if (const auto calibration = fitted(models[m], corners))
                measure(rows[m + 1].figures, *calibration, g, tracedClicks, followed);
        // The same fit on the raw clicks shows what snapping gains.
        if (const auto calibration = fitted(FitModel::Projective, clicked))
            measure(rows[models.size() + 1].figures, *calibration, g, tracedClicks, followed);
        measure(rows.back().figures, truth, g, tracedClicks, followed);
    }

    // A separate generator keeps the timing points independent of how many draws the sheets used.
    std::mt19937 timingRandom(7);
    // Grids of 2 x 2, 5 x 4 and 10 x 10 give 4, 20 and 100 control points.
    for (std::size_t m = 0; m < models.size(); ++m)
        for (const auto& [columns, lines] : {std::pair(2, 2), std::pair(5, 4), std::pair(10, 10)})
            rows[m + 1].micros.push_back(fitMicroseconds(models[m], timingPoints(g, columns, lines, timingRandom)));

    std::printf("Calibration on %d synthetic scans of a %.0f x %.0f mm sheet at %.0f px/mm (%d x %d px), rotated 1.5 deg,\n"
                "stretched 0.7 %% in x, keystoned 0.5 %%, blurred (sigma %.1f px) and noised (sigma %.0f grey levels).\n"
                "Control points: the border's 4 corners, clicked %.1f px off and snapped (aperture %d px): %.3f px RMS,\n"
                "%.3f px worst from the true corners; %d of %d snaps found nothing. Check points: %zu crosses a sheet at\n"
                "their true picture positions. Traced: the border and 2 rectangles in line mode (edges and lengths), 2\n"
                "circles and an arc as polylines (radii), clicks snapped from the true positions, converted with the\n"
                "default settings; the same curves followed by one click each (followed r%%). The two-distance\n"
                "calibration's origin is moved to the bottom-left corner's click.\n\n",
                sheets, sheetWidth, sheetHeight, pixelsPerMm, pictureWidth, pictureHeight, blurSigma, noiseSigma,
                clickError, trace::defaultSnapAperture, rms(cornerErrors), worst(cornerErrors), snapMisses, snaps,
                checkPoints().size());
    std::printf("| %-22s | %-8s | %-8s | %-8s | %-8s | %-8s | %-8s | %-8s | %-8s | %-17s |\n", "calibration",
                "chk px", "chk mm", "worst px", "worst mm", "edge deg", "length%", "radius%", "fllw r%",
                "fit us 4/20/100");
    std::printf("|------------------------|----------|----------|----------|----------|----------|----------|----------|"
                "----------|-------------------|\n");
    for (const Row& row : rows)
        printRow(row);
    std::printf("| %-22s | %8s | %8s | %8s | %8s | %8s | %8s | %8s | %8s | %17s |\n", "goal, projective", "<= 1", "",
                "<= 2", "", "<= 0.02", "<= 0.05", "<= 0.05", "<= 0.05", "<= 1000 each");
    std::printf("\nchk: check points' RMS and worst error, in picture px (the drawing position taken back through the\n"
                "inverse map) and in mm; edge deg: worst angle of a traced edge against its axis; length%%, radius%%:\n"
                "worst error of a traced edge's length and of an arc's or circle's radius; all pooled over the scans.\n");
    for (const Row& row : rows)
        if (row.figures.unmatched > 0)
            std::printf("%s: %d elements of another kind than the traced shape's (not counted)\n", row.name.c_str(),
                        row.figures.unmatched);

    // Index 3: the projective row, since rows[0] is two distances. It always holds three timings,
    // so max_element finds a value.
    const Row& projective = rows[models.size()];
    const Figures& p = projective.figures;
    const double slowest = *std::max_element(projective.micros.begin(), projective.micros.end());
    // Uses the same thresholds as the goal row of the table.
    std::printf("\nGoals of the projective model on the 4 corners: check RMS %s, worst %s, edges %s, lengths %s, radii "
                "clicked %s, radii followed %s, fit time %s.\n",
                verdict(rms(p.checkPixels) <= 1), verdict(worst(p.checkPixels) <= 2), verdict(worst(p.edgeDegrees) <= 0.02),
                verdict(worst(p.lengthPercent) <= 0.05), verdict(worst(p.radiusPercent) <= 0.05),
                verdict(worst(p.followedRadiusPercent) <= 0.05), verdict(slowest <= 1000));
    return 0;
}

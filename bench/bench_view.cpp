// The drawing surface under a full element store: a scroll step, a full
// redraw, a pointer move with its feedback and the process's memory at zoom
// 1, 4, 8 and 12. The surface is the real widget, painted offscreen into a
// viewport-sized pixmap by its own paint code.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

#include "fakes/TraceSetup.h"
#include "drawingSurface.h"
#include "quietPorts.h"
#include "timing.h"
#include "tracingFeedback.h"
#include "trace/display.h"
#include "interaction/traceSession.h"

namespace {

constexpr QSize imageSize(1200, 849);
constexpr QSize viewportSize(1100, 700);
constexpr double scale = 0.1;  // real-world units per twip
constexpr double unitsPerPixel = 15 * scale;
constexpr int rounds = 60;

// White paper with thin dark lines, like a scanned drawing.
QImage preparedImage()
{
    QImage image(imageSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QColor(40, 40, 40));
    for (int x = 20; x < imageSize.width(); x += 37)
        painter.drawLine(x, 0, x + 300, imageSize.height() - 1);
    for (int y = 15; y < imageSize.height(); y += 29)
        painter.drawLine(0, y, imageSize.width() - 1, y);
    painter.drawEllipse(QPoint(600, 420), 300, 200);
    return image;
}

// Fills the element store as tracing does: runs of short lines and arcs
// along polylines, one colour a run, with some circles and points.
class ElementMaker {
public:
    // Holds a reference to the trace, which must outlive the maker; fill() writes straight into
    // its element store.
    explicit ElementMaker(trace::Trace& trace) : trace_(trace) { }

    void fill()
    {
        // Keeps adding runs until the store is full. polyline() also stops at capacity, so count_
        // ends exactly at elementCapacity and never goes past it.
        while (count_ < trace::elementCapacity)
            polyline();
        trace_.elementCount = static_cast<std::int32_t>(count_);
    }

private:
    double uniform(double low, double high) { return low + random_.generateDouble() * (high - low); }

    // Resets the slot to a default element before setting its kind and colour, so fields left from
    // earlier use cannot leak in, such as arc fields on a line. count_ is advanced after the slot
    // is taken.
    trace::TraceElement& next(trace::ElementKind kind)
    {
        trace::TraceElement& e = trace_.elements[count_++];
        e = trace::TraceElement{};
        e.kind = kind;
        e.color = color_;
        return e;
    }

    void polyline()
    {
        // QRandomGenerator::bounded excludes the upper bound, so a run's colour is 1 to 7.
        color_ = static_cast<std::int16_t>(random_.bounded(1, 8));
        x_ = uniform(0.05, 0.95) * imageSize.width() * unitsPerPixel;
        y_ = uniform(0.05, 0.95) * imageSize.height() * unitsPerPixel;
        heading_ = uniform(0, 2 * std::numbers::pi);
        // Each run has 20 to 89 elements. Its start lies between 5 % and 95 % of the image, scaled
        // to units.
        const int length = random_.bounded(20, 90);
        for (int i = 0; i < length && count_ < trace::elementCapacity; ++i) {
            // pick is 0–99: 0–1 gives a point (2 %), 2–4 a circle (3 %), 5–64 a line (60 %) and
            // 65–99 an arc (35 %).
            const int pick = random_.bounded(100);
            if (pick < 2)
                point();
            else if (pick < 5)
                circle();
            else if (pick < 65)
                line();
            else
                arc();
        }
    }

    void line()
    {
        const double length = uniform(3, 25) * unitsPerPixel;
        // Turns the heading by up to ±0.6 rad before each line, so a run bends gradually instead
        // of zigzagging.
        heading_ += uniform(-0.6, 0.6);
        trace::TraceElement& e = next(trace::ElementKind::Line);
        e.startX = x_;
        e.startY = y_;
        x_ += length * std::cos(heading_);
        y_ += length * std::sin(heading_);
        e.endX = x_;
        e.endY = y_;
    }

    // A counter-clockwise arc leaving the current point along the heading.
    void arc()
    {
        const double radius = uniform(5, 120) * unitsPerPixel;
        const double sweep = uniform(0.1, 0.9);
        // The centre lies a quarter turn from the heading, so the arc leaves the current point
        // tangent to the heading. The start angle points from the centre back to the current
        // point.
        const double toCentre = heading_ + std::numbers::pi / 2;
        const double cx = x_ + radius * std::cos(toCentre);
        const double cy = y_ + radius * std::sin(toCentre);
        const double start = toCentre + std::numbers::pi;
        trace::TraceElement& e = next(trace::ElementKind::Arc);
        e.arc.centerX = cx;
        e.arc.centerY = cy;
        e.arc.radius = radius;
        // std::remainder brings each angle in degrees into [-180, 180]. A start of 370°, for
        // example, is stored as 10°.
        e.arc.startAngle = std::remainder(start * 180 / std::numbers::pi, 360.0);
        e.arc.endAngle = std::remainder((start + sweep) * 180 / std::numbers::pi, 360.0);
        // Moves the current point to the arc's end and turns the heading by the sweep, so the next
        // piece carries on tangent to the arc.
        x_ = cx + radius * std::cos(start + sweep);
        y_ = cy + radius * std::sin(start + sweep);
        heading_ += sweep;
    }

    void circle()
    {
        trace::TraceElement& e = next(trace::ElementKind::Circle);
        // Circles are scattered within 30 pixels of the path and do not move the current point or
        // the heading.
        e.arc.centerX = x_ + uniform(-30, 30) * unitsPerPixel;
        e.arc.centerY = y_ + uniform(-30, 30) * unitsPerPixel;
        e.arc.radius = uniform(2, 40) * unitsPerPixel;
    }

    void point()
    {
        trace::TraceElement& e = next(trace::ElementKind::Point);
        e.startX = x_;
        e.startY = y_;
    }

    trace::Trace& trace_;
    QRandomGenerator random_{20001};
    std::size_t count_ = 0;
    std::int16_t color_ = 1;
    double x_ = 0;
    double y_ = 0;
    double heading_ = 0;
};

// The fixed seed makes the 36 markers the same on every run. Marker positions are pixel positions
// times 15. Vertices are those values times scale, in units.
void addPick(trace::Trace& trace)
{
    QRandomGenerator random(501);
    trace.pickedCount = 36;
    trace.vertexCount = 36;
    for (int i = 0; i < trace.pickedCount; ++i) {
        trace::TraceElement& marker = trace.pickedPoints[static_cast<std::size_t>(i)];
        marker.startX = random.bounded(imageSize.width()) * 15.0;
        marker.startY = random.bounded(imageSize.height()) * 15.0;
        marker.color = 3;
        trace.vertices[static_cast<std::size_t>(i)] = {marker.startX * scale, marker.startY * scale};
    }
}

// Reads a line such as "VmRSS:   12345 kB" and returns the first number after the field name. It
// returns 0 when the file cannot be opened or the field is absent.
double kilobytes(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& row : status.readAll().split('\n'))
        if (row.startsWith(field))
            return row.mid(static_cast<int>(std::strlen(field))).trimmed().split(' ').value(0).toDouble();
    return 0;
}

double millisecondsOf(const std::function<void()>& run)
{
    return bestMilliseconds(1, [&](int) { run(); });
}

// The middle of several runs: what a person meets on a typical step, where
// the best run would flatter.
double median(std::vector<double> times)
{
    // nth_element only partly orders the times. With 60 times, index 30 is taken; with an even
    // count this is the upper of the two middle values.
    std::nth_element(times.begin(), times.begin() + static_cast<long>(times.size() / 2), times.end());
    return times[times.size() / 2];
}

// Members are built in the order declared, and later ones use earlier ones: trace comes from
// document, and feedback needs surface and both labels. The session needs view, settings, surface
// and feedback, so the declarations must stay in this order.
struct Bench {
    trace::TraceDocument document;
    trace::Trace& trace = trace::TraceSetup::of(document);
    QWidget window;
    QWidget viewport{&window};
    DrawingSurface surface{&viewport};
    QStatusBar statusBar{&window};
    QLabel* readout = new QLabel(&statusBar);
    QLabel* scaleField = new QLabel(&statusBar);
    // The viewport-sized target that paint() renders the surface into for every timed repaint.
    QPixmap screen{viewportSize};
    QTemporaryDir dir;
    QSettings store{dir.filePath("Quorlinetracker.ini"), QSettings::IniFormat};
    trace::Settings settings{store, dir.path()};
    QuietPorts quiet;
    TracingFeedback feedback{surface, *readout, *scaleField};
    trace::ViewTransform view;  // the view's part of the chain, zoomed by zoomTo
    trace::TraceSession session{document, view, settings,
                                trace::SessionPorts{quiet, quiet, quiet, surface, quiet, feedback}, dir.path()};
    QImage image = preparedImage();
    QPoint origin;
    QSize size;

    // Tracing state and scale are set before the store is filled. readAtStartUp runs after the
    // elements and the pick are in place.
    Bench()
    {
        trace.traceState = trace::TraceState::Tracing;
        trace.scaleX = trace.scaleY = scale;
        ElementMaker(trace).fill();
        addPick(trace);
        settings.readAtStartUp();
        window.resize(viewportSize + QSize(0, 24));
        viewport.resize(viewportSize);
        surface.setGeometry(viewport.rect());
        statusBar.setGeometry(0, viewportSize.height(), viewportSize.width(), 24);
        statusBar.addPermanentWidget(readout);
        statusBar.addPermanentWidget(scaleField);
        window.show();
    }

    // What a person sees after the widget repaints.
    void paint() { surface.render(&screen); }

    // An edit: a pick taken or taken back, then everything drawn again.
    void edit(int round)
    {
        // Alternates between 35 and 36 markers, so each edit changes what redrawAll draws.
        trace.pickedCount = round % 2 == 0 ? 35 : 36;
        redraw();
    }

    void redraw()
    {
        surface.clear();
        trace::redrawAll(trace, view, surface);
        paint();
    }

    // A zoom step: the image at the new size, the view centred, the overlay
    // drawn again.
    void zoomTo(int zoom)
    {
        view.zoom = zoom;
        // At zoom 4, for example, the picture is 3396 high and the scaled image 4800 × 3396.
        view.pictureHeight = imageSize.height() * zoom;
        size = imageSize * zoom;
        // Centres the view, with the origin as a non-positive offset. At zoom 1 it is (-50, -74),
        // from ranges of 100 and 149. At zoom 4 it is (-1850, -1348).
        origin = -QPoint(std::max(0, size.width() - viewportSize.width()) / 2,
                         std::max(0, size.height() - viewportSize.height()) / 2);
        surface.setImage(image, QTransform::fromScale(zoom, zoom), size);
        surface.setPlacement(origin, size);
        redraw();
    }

    // One step of `fraction` of each bar's range; even rounds go one way,
    // odd rounds back, so the view stays inside the surface.
    QPoint step(double fraction, bool horizontal, int round) const
    {
        // Takes the bar's range at the current zoom. At least one pixel is moved: 1 % of zoom 1's
        // width range of 100 is 1. At zoom 12 the width range is 14400 − 1100 = 13300, so a 5 %
        // step is 665.
        const int range = horizontal ? size.width() - viewportSize.width() : size.height() - viewportSize.height();
        const int change = std::max(1, static_cast<int>(std::nearbyint(range * fraction)));
        // With an even rounds count, the steps cancel in pairs, and the origin is back where it
        // began after each axis.
        const int sign = round % 2 == 0 ? -1 : 1;
        return horizontal ? QPoint(sign * change, 0) : QPoint(0, sign * change);
    }

    // A pointer move with Shift held while a pick is in progress: the snap
    // search over every element, the preview, the marker and the readout,
    // and what the window then paints through its own repaint: the pixels
    // the feedback left and took, and the status bar's readout.
    double pointerMoves()
    {
        // Handles pending events first, so paints queued by earlier work are not charged to the
        // first timed move.
        QCoreApplication::processEvents();
        std::vector<double> times;
        const QPointF centre(viewportSize.width() / 2.0, viewportSize.height() / 2.0);
        for (int round = 0; round < rounds; ++round) {
            const double angle = round * 0.05;
            // The pointer moves 0.05 rad around the viewport centre each round at radius 200 +
            // round. Subtracting the origin turns viewport pixels into surface pixels, which are
            // then scaled by 15.
            const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * (200 + round) - QPointF(origin);
            times.push_back(millisecondsOf([&] {
                session.pointerMoved(at.x() * 15, at.y() * 15, 1, true);
                // Posted events are delivered inside the timed block, so the repaint caused by the
                // feedback is counted with the move.
                QCoreApplication::sendPostedEvents();
            }));
        }
        return median(times);
    }

    double scroll(double fraction, bool rebuildOverlay)
    {
        // Reports the worse of the horizontal and vertical medians.
        double worst = 0;
        for (bool horizontal : {true, false}) {
            std::vector<double> times;
            for (int round = 0; round < rounds; ++round)
                times.push_back(millisecondsOf([&] {
                    origin += step(fraction, horizontal, round);
                    surface.setPlacement(origin, size);
                    if (rebuildOverlay) {
                        surface.clear();
                        trace::redrawAll(trace, view, surface);
                    }
                    paint();
                }));
            worst = std::max(worst, median(times));
        }
        return worst;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless QT_QPA_PLATFORM is already set, so the bench runs with no
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench bench;

    std::printf("Drawing surface: %d elements, %d markers, image %dx%d, viewport %dx%d; median of %d runs, ms\n",
                bench.trace.elementCount, bench.trace.pickedCount, imageSize.width(), imageSize.height(),
                viewportSize.width(), viewportSize.height(), rounds);
    std::printf("%-5s %9s %9s %11s %11s %9s %9s %9s %9s %9s\n", "zoom", "small", "large", "small+ovl", "large+ovl",
                "edit", "zoom step", "pointer", "RSS MB", "peak MB");
    std::printf("%-5s %9s %9s %11s %11s %9s %9s %9s %9s %9s\n", "goal", "<= 1", "<= 1", "", "", "16 | 10", "16 | 10",
                "<= 1", "flat", "");
    for (int zoom : {1, 4, 8, 12}) {
        std::vector<double> zoomSteps;
        for (int round = 0; round < 9; ++round) {
            // Each timed step leaves a different zoom: 2 before zoom 1 and 1 before the others.
            // Every measured zoomTo therefore really changes the scale. The median of 9 is index
            // 4.
            bench.zoomTo(zoom == 1 ? 2 : 1);
            zoomSteps.push_back(millisecondsOf([&] { bench.zoomTo(zoom); }));
        }
        // The first two scroll at 1 % and 5 % of each range with the overlay kept. The next two
        // clear and redraw it on every step.
        const double small = bench.scroll(0.01, false);
        const double large = bench.scroll(0.05, false);
        const double smallRebuilt = bench.scroll(0.01, true);
        const double largeRebuilt = bench.scroll(0.05, true);
        std::vector<double> edits;
        for (int round = 0; round < rounds; ++round)
            edits.push_back(millisecondsOf([&] { bench.edit(round); }));
        const double pointer = bench.pointerMoves();
        // VmRSS is the current resident size and VmHWM its peak. Both are read in kB and divided
        // by 1024 to give MB.
        std::printf("%-5d %9.3f %9.3f %11.3f %11.3f %9.3f %9.3f %9.3f %9.1f %9.1f\n", zoom, small, large, smallRebuilt,
                    largeRebuilt, median(edits), median(zoomSteps), pointer, kilobytes("VmRSS:") / 1024,
                    kilobytes("VmHWM:") / 1024);
    }
    std::printf("goals: a scroll step and a pointer move at most 1 ms at every zoom; a full redraw (edit, zoom step) "
                "at most 16 ms at zoom 1 and 10 ms at zoom 4 and above; memory flat across zooms (a few MB apart)\n");
    std::printf("small/large: the repaint after one small/large scroll-bar change; +ovl: with the overlay cleared "
                "and drawn again as the view does on every step\n");
    std::printf("pointer: a move with Shift held during a pick (the snap search over every element, the preview, "
                "the snap marker and the readout) and the window's repaint of what changed\n");
    return 0;
}

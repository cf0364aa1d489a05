// The trace side of what happens on every scroll step or click: drawing all
// markers and elements into a canvas that only counts, and the snap search.
// Each must stay under 2 ms with a full element store.
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "fakes/TraceSetup.h"
#include "quietPorts.h"
#include "timing.h"
#include "trace/display.h"
#include "interaction/traceSession.h"

namespace {

// Draws nothing and only counts calls: each of the five primitive methods adds one to primitives,
// and clear() leaves the count alone, so the total keeps growing across every timed run.
class CountingCanvas : public ports::CanvasPort {
public:
    long primitives = 0;
    void dot(double, double, ports::Rgb) override { ++primitives; }
    void line(double, double, double, double, ports::Rgb) override { ++primitives; }
    void circle(double, double, double, ports::Rgb) override { ++primitives; }
    void arc(double, double, double, double, double, ports::Rgb) override { ++primitives; }
    void lineLabel(double, double, double, double, const std::string&, ports::Rgb) override { ++primitives; }
    void clear() override { }
};

// Nothing is asked or shown; the feedback is dropped.
class Silent : public QuietPorts, public ports::FeedbackPort {
public:
    void showPointerFeedback(const ports::PointerFeedback&) override { }
    void showScale(const std::string&) override { }
    // The highlight drawing that a snap asks for goes into this counting canvas, so it is counted
    // and never shown.
    ports::CanvasPort& highlight() override { return highlighted; }
    void showPan(ports::PanPointer) override { }

    CountingCanvas highlighted;
};

}  // namespace

int main()
{
    trace::TraceDocument document;
    trace::Trace& trace = trace::TraceSetup::of(document);
    trace.traceState = trace::TraceState::Tracing;
    trace.scaleX = trace.scaleY = 0.025;
    trace::ViewTransform view;
    view.pictureHeight = 500;
    // Fills every slot of the store. Kinds cycle with i % 4 and colours run 1 to 7, and the starts
    // lie on a grid 300 wide. Element 301, for example, starts at (1, 1) and ends at (3, 2).
    for (std::size_t i = 0; i < trace::elementCapacity; ++i) {
        trace::TraceElement& e = trace.elements[i];
        e.kind = static_cast<trace::ElementKind>(i % 4);
        e.color = static_cast<std::int16_t>(i % 7 + 1);
        e.startX = static_cast<double>(i % 300);
        e.startY = static_cast<double>(i / 300);
        e.endX = e.startX + 2;
        e.endY = e.startY + 1;
        e.arc = {e.startX, e.startY, -45, 135, 3, 0, 0, 0, 0};
    }
    trace.elementCount = static_cast<std::int32_t>(trace::elementCapacity);
    // Gives the 400 markers x positions 0, 10, …, 3990 and colour 1, so redrawAll has a full
    // marker list to draw as well as the full store.
    for (int i = 0; i < 400; ++i) {
        trace.pickedPoints[static_cast<std::size_t>(i)].startX = i * 10;
        trace.pickedPoints[static_cast<std::size_t>(i)].color = 1;
    }
    trace.pickedCount = 400;

    CountingCanvas canvas;
    const double redraw = bestMilliseconds(50, [&](int) { trace::redrawAll(trace, view, canvas); });

    QTemporaryDir dir;
    QSettings store(dir.filePath("settings.ini"), QSettings::IniFormat);
    trace::Settings settings(store, dir.path());
    settings.logTiming = 0;
    Silent silent;
    // The counting canvas fills the fourth slot, where the view bench puts the drawing surface;
    // all the other ports are the silent object.
    trace::TraceSession session(document, view, settings, {silent, silent, silent, canvas, silent, silent}, dir.path());
    const double snap = bestMilliseconds(50, [&](int) {
        // The point the last run took goes, with its edit.
        trace::TraceSetup::of(document);
        // Emptying both counts before each search makes all 50 runs start from the same state and
        // do the same work, instead of extending the pick left by the run before.
        trace.pickedCount = 0;
        trace.vertexCount = 0;
        session.snapPick(4000, 3000);
    });

    std::printf("Trace side of a redraw and a click, %zu elements\n", trace::elementCapacity);
    std::printf("  redrawAll (400 markers, all elements): %7.3f ms\n", redraw);
    std::printf("  snap search:                           %7.3f ms\n", snap);
    return 0;
}

#pragma once

#include <QString>

#include "fakes/ViewWorld.h"
#include "interaction/toolContext.h"
#include "interaction/traceSession.h"

// A traced image in a 700 x 500 viewport (or the size given), with settings
// of its own. Positions of presses are in pixels of the surface; the trace
// gets them in twips.
struct TracedView : ViewWorld {
    trace::ToolContext tools{session, view, document, settings, feedback, status};
    bool testImageReadable = true;

    explicit TracedView(int width = 700, int height = 500)
    {
        settings.needCalc = false;
        trace.traceState = trace::TraceState::Tracing;
        trace.scaleX = trace.scaleY = 0.025;
        view.viewportResized(width, height);
        log.clear();
    }

    // The probe as the image command runs it: the test picture is drawn at
    // zoom 1 while probing, then the timer steps the zoom.
    void probe()
    {
        view.beginProbe();
        log.push_back("test read");
        if (testImageReadable) {
            view.graphRet();
            view.drawImage();
            view.runProbe();
        } else {
            view.stopProbe();
        }
        takeProbeEnd();
    }
    void probeTick()
    {
        view.probeTick();
        takeProbeEnd();
    }
    void takeProbeEnd()
    {
        if (view.takeProbeEnd())
            log.push_back("dialog load");
    }

    void zoomTo(int zoom)
    {
        while (view.transform().zoom < zoom)
            view.zoomIn();
        log.clear();
    }

    int value(view::Bar bar) const { return view.scrollBar(bar).value; }

    // As the window hands them over: through the tool context.
    void press(trace::MouseButton button, double x, double y) { tools.press(button, 0, x, y); }
    void release(double x, double y) { tools.release(trace::MouseButton::Left, x, y); }
    void key(int code, int mask) { tools.key(code, mask); }

    // A left drag in pixels of the surface.
    void leftDrag(int fromX, int fromY, int toX, int toY)
    {
        tools.press(trace::MouseButton::Left, 0, fromX * 15.0, fromY * 15.0);
        if (fromX != toX || fromY != toY)
            tools.move(toX * 15.0, toY * 15.0, 0);
        release(toX * 15.0, toY * 15.0);
    }

    QString stored(const char* key) { return store.value(key).toString(); }
};

#pragma once

#include <QString>

#include "fakes/ViewWorld.h"
#include "interaction/traceSession.h"

// A traced image in a 700 x 500 viewport (or the size given), with settings
// of its own. Positions of presses are in pixels of the surface; the trace
// gets them in twips.
struct TracedView : ViewWorld {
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

    // As the window routes them: a press to the area zoom while it is armed
    // (counted by the trace) and to the trace otherwise; the arrow keys to
    // the view, other keys to the trace.
    void press(trace::MouseButton button, double x, double y)
    {
        if (!view.areaZoom().armed()) {
            session.mousePressed(button, 0, x, y);
            return;
        }
        session.countPress();
        if (button == trace::MouseButton::Left)
            view.areaZoom().press(x, y);
        else if (button == trace::MouseButton::Right)
            view.areaZoom().rightClick();
    }
    void release(double x, double y)
    {
        if (view.areaZoom().armed() && view.areaZoom().releaseArmed(x, y))
            session.pickPoint(x, y);
    }
    void key(int code, int mask)
    {
        if (!view.scrollByKey(code, mask))
            session.keyPressed(code);
    }

    // As the window reports a left drag: the band first, then the press.
    void leftDrag(int fromX, int fromY, int toX, int toY)
    {
        view.areaZoom().bandLeftDown({fromX, fromY});
        press(trace::MouseButton::Left, fromX * 15.0, fromY * 15.0);
        if (fromX != toX || fromY != toY)
            view.areaZoom().bandMove({toX, toY});
        view.areaZoom().bandLeftUp();
        release(toX * 15.0, toY * 15.0);
    }

    QString stored(const char* key) { return store.value(key).toString(); }
};

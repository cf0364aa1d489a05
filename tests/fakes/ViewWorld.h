#pragma once

// The view beside the trace workflow, with widgets that keep what they show.

#include <QImage>
#include <string>

#include "fakes/SessionWorld.h"
#include "view/view.h"
#include "view/widgetsPort.h"

// The widgets around the drawing surface: keeps what they show and logs the
// picture, the rubber band, the probe timer and a new maximum zoom.
class LoggedWidgets : public view::WidgetsPort {
public:
    explicit LoggedWidgets(Log& log) : log_(log) { }

    QImage shown;
    double left = 0, top = 0;
    int width = 0, height = 0;
    view::ScrollBar bars[2];
    bool enabled[2] = {false, false};
    bool cross = true;
    bool timer = false;
    int imageDraws = 0;

    void placeSurface(double l, double t, int w, int h) override
    {
        left = l;
        top = t;
        width = w;
        height = h;
    }
    void showScrollBar(view::Bar bar, const view::ScrollBar& state, bool on) override
    {
        bars[bar == view::Bar::Horizontal ? 0 : 1] = state;
        enabled[bar == view::Bar::Horizontal ? 0 : 1] = on;
    }
    void setCrossPointer(bool c) override { cross = c; }
    void showRubberBand(view::PixelPoint a, view::PixelPoint c) override
    {
        log_.push_back("band " + std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(c.x) + "," +
                       std::to_string(c.y));
    }
    void hideRubberBand() override { log_.push_back("band hidden"); }
    void focusSurface() override { }
    void setProbeTimer(bool running) override
    {
        timer = running;
        log_.push_back(running ? "timer on" : "timer off");
    }
    void setPicture(const QImage& picture) override
    {
        shown = picture;
        log_.push_back(picture.isNull() ? "view remove image"
                                        : "display show " + std::to_string(picture.width()) + "x" +
                                              std::to_string(picture.height()));
    }
    void drawImageLayer(const QImage&, float, int) override { ++imageDraws; }
    void showMaxZoom(int maximum) override { log_.push_back("Text1 " + std::to_string(maximum)); }

private:
    Log& log_;
};

// The view with its logged widgets, over the world's document and ports.
struct RealView {
    explicit RealView(trace::WorldPorts& w)
        : widgets(w.log), view(w.document, w.settings, view::ViewPorts{w.status, w.messages, w.canvas, widgets})
    {
    }
    const trace::ViewTransform& transform() const { return view.transform(); }

    LoggedWidgets widgets;
    view::View view;
};

// A trace workflow and its view; the viewport is 0 x 0 until resized.
struct ViewWorld : trace::WorldWith<RealView> { };

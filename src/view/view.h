#pragma once

// The view: zoom, scroll, fit, the area zoom and the maximum-zoom probe, as
// arithmetic and state behind a port to the widgets.

#include <QImage>
#include <optional>
#include <string>

#include "view/areaZoom.h"
#include "view/viewState.h"
#include "view/widgetsPort.h"
#include "ports/CanvasPort.h"
#include "ports/MessagePort.h"
#include "ports/StatusPort.h"
#include "trace/coordinates.h"
#include "trace/settings.h"
#include "document/traceDocument.h"

namespace view {

struct ViewPorts {
    ports::StatusPort& status;
    ports::MessagePort& messages;
    ports::CanvasPort& canvas;  // the overlay of the drawing surface
    WidgetsPort& widgets;
};

// The view of the image: the zoom, the drawing surface's size and place in
// the viewport, the scroll bars, and the probe that finds the largest zoom.
// The surface is a size only: the window paints the part that shows.
// The view owns the zoom, the fit and the picture's drawn height, in the one
// transform every click, drawing and readout goes through; the maximum zoom
// and needCalc live in the settings.
class View {
public:
    View(trace::TraceDocument& document, trace::Settings& settings, const ViewPorts& ports);
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The window's layout gave the viewport this inner size. Without a
    // picture the surface takes it at 0, 0, unzoomed, and both bars lose
    // their range and are disabled. With a picture shown, the zoom, the fit
    // and the surface stay as they are: only the scroll range follows.
    void viewportResized(int width, int height);
    // The picture is gone: the surface follows the viewport again.
    void releasePicture();
    // The picture goes on the surface and is drawn at zoom 1, fitted to the
    // viewport as it is now, the overlay over it.
    void showPicture(const QImage& picture);
    // The picture leaves the surface, which follows the viewport again.
    void removePicture();
    // The picture on the surface; null without one. It is the trace's
    // picture, or the test picture while the maximum zoom is probed.
    const QImage& picture() const { return picture_; }
    // A new trace: no picture, zoom 1, the area zoom left.
    void startOver();
    bool keepsPictureScale() const { return pictureFitted_; }
    // The window's size after a layout: while no image is loaded, a size
    // other than the stored one means the maximum zoom must be probed again.
    void windowResized(double widthTwips, double heightTwips);

    view::ScrollBar scrollBar(Bar bar) const { return bars_[index(bar)].state; }
    bool scrollBarEnabled(Bar bar) const { return bars_[index(bar)].enabled; }
    // A scroll bar moved (by the person, a key or the wheel): the value is
    // held to the bar's range and, when it changed, moves the surface.
    void setScrollValue(Bar bar, int value);
    // The arrow keys (codes 37 to 40) move a scroll bar by its small change,
    // by its large one with exactly Shift held (mask 1), and stop at its
    // ends. False for any other key.
    bool scrollByKey(int keyCode, int shiftMask);
    // Wheel over the surface at `pointer`, notches > 0 away from the person:
    // a tenth of the viewport a notch along the vertical bar (Shift: the
    // horizontal one), or with Ctrl a zoom step a notch that keeps the picture
    // point under the pointer. Only where the bar or the zoom is enabled.
    void wheel(int notches, bool shift, bool ctrl, ViewportPoint pointer);
    // A pinch on a touchpad: `scale` is the change of its spread (0.1 = a
    // tenth wider); every quarter zooms a step about the pointer.
    void pinch(double scale, ViewportPoint pointer);

    // A drag of the picture (middle button, or Space and the left button):
    // the bars follow the pointer, a drag of n pixels moves them by n.
    void beginPan();
    void dragPan(int dx, int dy);  // the whole drag from where it began
    void endPan();
    bool panning() const { return panning_; }

    // Commands: "拡大", "縮小", "元に戻す".
    void mnuBig();
    void mnuSmall();
    void mnuAverage();

    // One step about the viewport's centre, or with a pointer about the
    // picture point under it.
    void zoomIn(std::optional<ViewportPoint> pointer = {});
    void zoomOut(std::optional<ViewportPoint> pointer = {});
    // Back to the unzoomed surface at the viewport's corner, zoom 1; the bars
    // lose their range and are disabled unless told to stay as they are.
    void graphRet(bool barsStayEnabled = false);
    // Draws the image at the current zoom and the overlay over it.
    void drawImage();
    // The drawing's grid over the picture, and the control point chosen in
    // their table (-1: none), drawn with the overlay.
    void showGrid(bool on);
    void selectControlPoint(int i);

    // The maximum-zoom probe. The caller shows the test picture at zoom 1,
    // then runProbe lets the probe timer zoom in a step at each tick until a
    // step's surface cannot be represented or the ceiling of 12 is passed.
    void beginProbe();
    void runProbe();
    void probeTick();
    void stopProbe();
    // True once after a probe found and stored its maximum.
    bool takeProbeEnd();
    bool probing() const { return probing_; }

    AreaZoom& areaZoom() { return areaZoom_; }
    // The area zoom's rectangle, in twips of the surface (x1 < x2, y1 < y2),
    // fills the viewport at the zoom that fits it, within the stored maximum.
    // True when that is the zoom already: the surface is only centred on it.
    bool zoomToArea(double x1, double y1, double x2, double y2);
    // Both scroll bars enabled, their ranges as they are.
    void enableScrollBars();
    // Without a picture: says what to do first, and true.
    bool needsImage();

    Viewport viewport() const { return viewport_; }
    const Surface& surface() const { return surface_; }
    std::int16_t pictureWidth() const { return pictureWidth_; }
    float fitRatio() const { return fitRatio_; }
    // The chain between the surface and the drawing, as the view now shows it.
    const trace::ViewTransform& transform() const { return transform_; }

private:
    struct BarState {
        view::ScrollBar state;
        bool enabled = false;
    };
    static std::size_t index(Bar bar) { return bar == Bar::Horizontal ? 0 : 1; }

    // From here the surface is sized from the viewport as it is now,
    // whatever the viewport does later.
    void fitPicture();
    void setSurfaceSize(int width, int height);
    void sizeSurfaceForZoom(int zoom);
    void showSurface();
    void redrawOverlay();
    void setScrollBar(Bar bar, const view::ScrollBar& state, bool enabled);
    void clearScrollRange(Bar bar, bool enabled);
    void setZoomedScrollBars(bool enabled);
    int scrollRange(Bar bar) const;
    void followViewport();
    void showSurfaceOnScrollBars();
    void scrollBarChanged(Bar bar);
    void placeAfterZoom(int oldWidth, int oldHeight, SurfacePoint centre, std::optional<ViewportPoint> pointer);
    bool zoomAllowed() const;
    void showZoomStatus();
    void refuseZoom();
    void maximumFound(int maximum, const std::string& message);
    void centreAtLimit(int limit, double cx, double cy);
    void enlarge(int k, double cx, double cy);
    void finishZoom();
    void followDocumentPicture();

    const trace::Trace& trace_;
    trace::ViewTransform transform_;
    trace::Settings& settings_;
    ViewPorts ports_;

    Viewport viewport_;
    Viewport fitted_;
    bool pictureFitted_ = false;
    Surface surface_;
    std::int16_t pictureWidth_ = 0;
    float fitRatio_ = 1;
    QImage picture_;  // the picture shown; null without one
    bool scrollTracking_ = true;
    bool probing_ = false;
    bool probeEnded_ = false;
    BarState bars_[2];
    bool panning_ = false;
    int panStart_[2] = {0, 0};  // the bars' values where the drag began
    double pinchRest_ = 0;  // spread not yet a whole step
    AreaZoom areaZoom_{*this, ports_.status, ports_.widgets};
};

}  // namespace view

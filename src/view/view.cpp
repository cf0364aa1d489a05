// Zoom and scrolling: the drawing surface grows and shrinks around the
// viewport's centre or the pointer, and the scroll bars, the wheel and a drag
// move it.

#include "view/view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "image/imageDrawing.h"
#include "trace/display.h"
#include "trace/guidance.h"

namespace view {

namespace {

// Numbers in status texts and messages carry one leading blank.
std::string numberInText(int value) { return " " + std::to_string(value); }

}  // namespace

View::View(trace::TraceDocument& document, trace::Settings& settings, const ViewPorts& ports)
    : trace_(document.trace()), settings_(settings), ports_(ports)
{
    document.listen([this](trace::Change changes) {
        if (any(changes, trace::Change::Picture))
            followDocumentPicture();
    });
}

// An edit that takes the picture away or brings it back (a new trace, its
// undo and redo) shows the trace's picture, unzoomed, or none.
void View::followDocumentPicture()
{
    const QImage& picture = trace_.picture;
    if (picture.cacheKey() == picture_.cacheKey())
        return;
    if (picture.isNull()) {
        removePicture();
    } else {
        graphRet();
        showPicture(picture);
    }
    redrawOverlay();
}

void View::viewportResized(int width, int height)
{
    viewport_ = {width, height};
    if (pictureFitted_) {
        followViewport();
        return;
    }
    fitted_ = viewport_;
    transform_.zoom = 1;
    surface_.left = 0;
    surface_.top = 0;
    setSurfaceSize(width, height);
    showSurface();
    for (Bar bar : {Bar::Horizontal, Bar::Vertical})
        clearScrollRange(bar, false);
    redrawOverlay();
}

void View::fitPicture()
{
    fitted_ = viewport_;
    pictureFitted_ = true;
}

void View::releasePicture()
{
    pictureFitted_ = false;
    fitted_ = viewport_;
}

void View::showPicture(const QImage& picture)
{
    ports_.widgets.setPicture(picture);
    fitPicture();
    picture_ = picture;
    fitRatio_ = image::computeFitRatio(picture_.size(), QSize(fitted_.width, fitted_.height));
    transform_.fittedPicture = image::imageDrawing(picture_.size(), fitRatio_, 1).size;
    transform_.zoom = 1;
    sizeSurfaceForZoom(1);
    drawImage();
}

void View::removePicture()
{
    ports_.widgets.setPicture(QImage());
    picture_ = QImage();
    transform_.fittedPicture = QSize();
    releasePicture();
}

void View::startOver()
{
    removePicture();
    areaZoom_.disarm();
    transform_.zoom = 1;
}

// Clicks map through the surface, so it keeps its size and scale: the
// viewport shows more or less of it, and the bars reach whatever is hidden.
void View::followViewport()
{
    clampSurface(surface_, viewport_);
    showSurface();
    for (Bar bar : {Bar::Horizontal, Bar::Vertical})
        setScrollBar(bar, zoomOutBar(scrollRange(bar)), scrollRange(bar) > 0);
    const bool tracking = std::exchange(scrollTracking_, false);
    showSurfaceOnScrollBars();
    scrollTracking_ = tracking;
    redrawOverlay();
}

int View::scrollRange(Bar bar) const
{
    const int range = bar == Bar::Horizontal ? surface_.width - viewport_.width : surface_.height - viewport_.height;
    return std::max(0, range);
}

void View::windowResized(double widthTwips, double heightTwips)
{
    // A window is as large as a whole number of pixels: a stored 11500 twips
    // comes back as 11505, which is the same size.
    const trace::WindowPlacement stored = settings_.readWindowPlacement();
    auto pixels = [](double twips) { return std::nearbyint(twips / trace::twipsPerPixel); };
    const bool sizeChanged = pixels(widthTwips) != pixels(stored.width) || pixels(heightTwips) != pixels(stored.height);
    if (sizeChanged && trace_.traceState == trace::TraceState::NoImage)
        settings_.needCalc = true;
    settings_.writeNeedCalc(settings_.needCalc);
}

void View::setSurfaceSize(int width, int height)
{
    surface_.width = width;
    surface_.height = height;
    pictureWidth_ = static_cast<std::int16_t>(width);
    transform_.pictureWidth = width;
    transform_.pictureHeight = static_cast<std::int16_t>(height);
}

void View::sizeSurfaceForZoom(int zoom)
{
    setSurfaceSize(zoomedLength(fitted_.width, zoom), zoomedLength(fitted_.height, zoom));
    // The trace's y axis starts at the picture's bottom edge, which lies
    // above the surface's where the picture is relatively wider.
    if (!picture_.isNull()) {
        const QSize drawn = image::imageDrawing(picture_.size(), fitRatio_, zoom).size;
        transform_.pictureWidth = drawn.width();
        transform_.pictureHeight = static_cast<std::int16_t>(drawn.height());
    }
}

void View::showSurface() { ports_.widgets.placeSurface(surface_.left, surface_.top, surface_.width, surface_.height); }

void View::showGrid(bool on)
{
    transform_.grid = on;
    redrawOverlay();
}

void View::selectControlPoint(int i)
{
    if (transform_.selectedControlPoint == i)
        return;
    transform_.selectedControlPoint = i;
    redrawOverlay();
}

void View::redrawOverlay()
{
    ports_.canvas.clear();
    trace::redrawAll(trace_, transform_, ports_.canvas);
}

// A new range holds the value inside it without moving the surface; the
// value is set afterwards.
void View::setScrollBar(Bar bar, const view::ScrollBar& state, bool enabled)
{
    BarState& held = bars_[index(bar)];
    const int value = std::clamp(held.state.value, 0, std::max(0, state.maximum));
    held.state = state;
    held.state.value = value;
    held.enabled = enabled;
    ports_.widgets.showScrollBar(bar, held.state, enabled);
}

void View::clearScrollRange(Bar bar, bool enabled)
{
    view::ScrollBar range = scrollBar(bar);
    range.maximum = 0;
    setScrollBar(bar, range, enabled);
}

void View::setZoomedScrollBars(bool enabled)
{
    setScrollBar(Bar::Horizontal, zoomInBar(scrollRange(Bar::Horizontal)), enabled);
    setScrollBar(Bar::Vertical, zoomInBar(scrollRange(Bar::Vertical)), enabled);
}

void View::showSurfaceOnScrollBars()
{
    setScrollValue(Bar::Horizontal, static_cast<int>(std::nearbyint(-surface_.left)));
    setScrollValue(Bar::Vertical, static_cast<int>(std::nearbyint(-surface_.top)));
}

void View::setScrollValue(Bar bar, int value)
{
    BarState& held = bars_[index(bar)];
    value = std::clamp(value, 0, std::max(0, held.state.maximum));
    if (value == held.state.value)
        return;
    held.state.value = value;
    ports_.widgets.showScrollBar(bar, held.state, held.enabled);
    scrollBarChanged(bar);
}

void View::scrollBarChanged(Bar bar)
{
    if (!scrollTracking_)
        return;
    const float position = -static_cast<float>(scrollBar(bar).value);
    if (bar == Bar::Horizontal)
        surface_.left = position;
    else
        surface_.top = position;
    showSurface();
    redrawOverlay();
    ports_.widgets.focusSurface();
}

void View::wheel(int notches, bool shift, bool ctrl, ViewportPoint pointer)
{
    if (notches == 0)
        return;
    if (ctrl) {
        if (!zoomAllowed())
            return;
        if (notches > 0)
            zoomIn(pointer);
        else
            zoomOut(pointer);
        return;
    }
    const Bar bar = shift ? Bar::Horizontal : Bar::Vertical;
    if (!scrollBarEnabled(bar))
        return;
    const int length = bar == Bar::Horizontal ? viewport_.width : viewport_.height;
    const int step = std::max(1, static_cast<int>(std::nearbyint(length / 10.0)));
    setScrollValue(bar, scrollBar(bar).value - notches * step);
}

bool View::zoomAllowed() const
{
    return trace_.traceState != trace::TraceState::NoImage && trace_.traceState != trace::TraceState::Starting;
}

void View::pinch(double scale, ViewportPoint pointer)
{
    if (!zoomAllowed())
        return;
    constexpr double step = 0.25;
    pinchRest_ += scale;
    while (pinchRest_ >= step) {
        pinchRest_ -= step;
        zoomIn(pointer);
    }
    while (pinchRest_ <= -step) {
        pinchRest_ += step;
        zoomOut(pointer);
    }
}

void View::beginPan()
{
    panning_ = true;
    panStart_[0] = scrollBar(Bar::Horizontal).value;
    panStart_[1] = scrollBar(Bar::Vertical).value;
}

// The picture follows the pointer: a drag to the right shows what lies left.
void View::dragPan(int dx, int dy)
{
    if (!panning_)
        return;
    if (scrollBarEnabled(Bar::Horizontal))
        setScrollValue(Bar::Horizontal, panStart_[0] - dx);
    if (scrollBarEnabled(Bar::Vertical))
        setScrollValue(Bar::Vertical, panStart_[1] - dy);
}

void View::endPan() { panning_ = false; }

bool View::needsImage()
{
    if (trace_.traceState != trace::TraceState::NoImage)
        return false;
    trace::showNoImageGuidance(ports_.status, ports_.messages);
    return true;
}

void View::mnuBig()
{
    if (!needsImage())
        zoomIn();
}

void View::mnuSmall()
{
    if (!needsImage())
        zoomOut();
}

void View::showZoomStatus()
{
    ports_.status.statusCaption("ただいまの倍率 ： " + numberInText(transform_.zoom) + "倍です。");
}

// The menu's steps keep the viewport's centre; the wheel's and the pinch's
// keep the picture point under the pointer.
void View::placeAfterZoom(int oldWidth, int oldHeight, SurfacePoint centre, std::optional<ViewportPoint> pointer)
{
    if (pointer)
        keepUnderPointer(surface_, oldWidth, oldHeight, *pointer);
    else
        centreOn(surface_, viewport_, oldWidth, oldHeight, centre);
}

void View::zoomIn(std::optional<ViewportPoint> pointer)
{
    const SurfacePoint centre = viewportCentre(surface_, viewport_);
    const int oldZoom = transform_.zoom;
    const int oldWidth = surface_.width;
    const int oldHeight = surface_.height;
    transform_.zoom = static_cast<std::int16_t>(oldZoom + 1);
    settings_.readMaxZoom();

    if (probing_ && transform_.zoom > 12) {
        transform_.zoom = 12;
        maximumFound(12, "最高倍率をソフト最高値の" + numberInText(12) + "　にします。");
        return;
    }
    // The view keeps its zoom; a maximum lowered in the settings while
    // zoomed further does not change the zoom of what is shown.
    if (!probing_ && settings_.maxZoom < transform_.zoom) {
        transform_.zoom = static_cast<std::int16_t>(oldZoom);
        showZoomStatus();
        return;
    }
    if (!surfaceFits(fitted_, transform_.zoom)) {
        transform_.zoom = static_cast<std::int16_t>(oldZoom);
        refuseZoom();
        return;
    }

    sizeSurfaceForZoom(transform_.zoom);
    placeAfterZoom(oldWidth, oldHeight, centre, pointer);
    if (probing_)
        ports_.status.statusCaption("拡大の最高倍率を計算中です");
    else
        showZoomStatus();
    clampSurface(surface_, viewport_);
    showSurface();
    if (trace_.traceState != trace::TraceState::NoImage) {
        setZoomedScrollBars(true);
        scrollTracking_ = true;
        showSurfaceOnScrollBars();
    }
    drawImage();
}

void View::zoomOut(std::optional<ViewportPoint> pointer)
{
    scrollTracking_ = false;
    const SurfacePoint centre = viewportCentre(surface_, viewport_);
    const int oldWidth = surface_.width;
    const int oldHeight = surface_.height;
    transform_.zoom = static_cast<std::int16_t>(transform_.zoom - 1);
    settings_.readMaxZoom();
    if (transform_.zoom <= 0) {
        transform_.zoom = 1;
        return;
    }

    if (transform_.zoom == 1) {
        surface_.left = 0;
        surface_.top = 0;
        sizeSurfaceForZoom(1);
        // Unzoomed, nothing is hidden unless the viewport shrank under a picture.
        for (Bar bar : {Bar::Horizontal, Bar::Vertical})
            setScrollBar(bar, scrollBar(bar), scrollRange(bar) > 0);
        ports_.status.statusCaption("");
        if (areaZoom_.armed()) {
            ports_.widgets.setCrossPointer(false);
            areaZoom_.toggleAreaZoom();
        }
    } else {
        showZoomStatus();
        sizeSurfaceForZoom(transform_.zoom);
        placeAfterZoom(oldWidth, oldHeight, centre, pointer);
    }
    clampSurface(surface_, viewport_);
    showSurface();
    setScrollBar(Bar::Horizontal, zoomOutBar(scrollRange(Bar::Horizontal)), scrollBarEnabled(Bar::Horizontal));
    setScrollBar(Bar::Vertical, zoomOutBar(scrollRange(Bar::Vertical)), scrollBarEnabled(Bar::Vertical));
    scrollTracking_ = true;
    showSurfaceOnScrollBars();
    drawImage();
}

void View::graphRet(bool barsStayEnabled)
{
    for (Bar bar : {Bar::Horizontal, Bar::Vertical})
        clearScrollRange(bar, barsStayEnabled && scrollBarEnabled(bar));
    surface_.left = 0;
    surface_.top = 0;
    transform_.zoom = 1;
    sizeSurfaceForZoom(1);
    showSurface();
    ports_.canvas.clear();
}

void View::mnuAverage()
{
    graphRet();
    ports_.widgets.setCrossPointer(true);
    areaZoom_.disarm();
    ports_.status.statusCaption("");
    drawImage();
}

void View::drawImage()
{
    ports_.widgets.drawImageLayer(picture_, fitRatio_, transform_.zoom);
    redrawOverlay();
}

// A surface larger than a 16-bit size cannot be shown: the step is refused,
// with the largest zoom this viewport can hold as the new maximum.
void View::refuseZoom()
{
    const int maximum = largestZoom(fitted_);
    maximumFound(maximum, "最高倍率を" + numberInText(maximum) + "　にします。");
}

bool View::scrollByKey(int keyCode, int shiftMask)
{
    if (keyCode < 37 || keyCode > 40)
        return false;
    const Bar bar = keyCode == 37 || keyCode == 39 ? Bar::Horizontal : Bar::Vertical;
    const view::ScrollBar state = scrollBar(bar);
    const int change = shiftMask == 1 ? state.largeChange : state.smallChange;
    if (keyCode <= 38)
        setScrollValue(bar, state.value < change ? 0 : state.value - change);
    else
        setScrollValue(bar, state.value + change > state.maximum ? state.maximum : state.value + change);
    return true;
}

}  // namespace view

#pragma once

namespace ports {

// What the trace asks of the view around the drawing surface.
class ViewPort {
public:
    enum class Bar { Horizontal, Vertical };
    struct ScrollBar {
        int value = 0;
        int maximum = 0;
        int smallChange = 1;
        int largeChange = 1;
    };

    virtual ~ViewPort() = default;

    virtual void focusMainWindow() = 0;
    // The main window's size in twips (placement of the input box).
    virtual double windowWidthTwips() const = 0;
    virtual double windowHeightTwips() const = 0;
    // The image leaves both picture surfaces; the picture is cleared and
    // loses its border.
    virtual void removeImage() = 0;
    // Crosshair pointer (true) or the default arrow (false) on the picture.
    virtual void setCrossPointer(bool cross) = 0;
    // The four trace-mode option buttons: only the one of `mode` enabled and selected.
    virtual void showTraceMode(int mode) = 0;
    // A new trace ends the area zoom's rubber band.
    virtual void endRubberBand() = 0;
};

}  // namespace ports

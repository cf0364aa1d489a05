#pragma once

namespace ports {

// What the workflows ask of the main window around the picture.
class ViewPort {
public:
    virtual ~ViewPort() = default;

    virtual void focusMainWindow() = 0;
    // The main window's size in twips (placement of the input box).
    virtual double windowWidthTwips() const = 0;
    virtual double windowHeightTwips() const = 0;
    // Crosshair pointer (true) or the default arrow (false) on the picture.
    virtual void setCrossPointer(bool cross) = 0;
    // The four trace-mode option buttons: only the one of `mode` enabled and selected.
    virtual void showTraceMode(int mode) = 0;
    // From the first picture loaded through the dialog on, the window keeps
    // its size for the rest of the run; a second call changes nothing.
    virtual void lockWindowSize() = 0;
    // While a picture is prepared the window repaints, but takes no command
    // but Escape.
    virtual void setBusy(bool busy) = 0;
};

// Where an input box opens: its top-left corner left of the window's centre.
struct InputBoxPlace {
    double left = 0;
    double top = 0;
};

inline InputBoxPlace inputBoxPlace(const ViewPort& window)
{
    return {window.windowWidthTwips() / 2 - 3000, window.windowHeightTwips() / 2};
}

}  // namespace ports

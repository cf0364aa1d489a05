#pragma once

#include <string>

namespace ports {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb&) const = default;
};

// The overlay of the drawing surface, in twips from its top-left corner,
// y down. Everything is drawn one pixel wide.
class CanvasPort {
public:
    virtual ~CanvasPort() = default;
    virtual void dot(double x, double y, Rgb color) = 0;
    virtual void line(double x1, double y1, double x2, double y2, Rgb color) = 0;
    virtual void circle(double cx, double cy, double r, Rgb color) = 0;
    // Counter-clockwise on the screen from startAngle to endAngle (radians,
    // 0 to the right, pi/2 up).
    virtual void arc(double cx, double cy, double r, double startAngle, double endAngle, Rgb color) = 0;
    // A text naming the line from (x1, y1) to (x2, y2), written at its start,
    // or where the line comes into view when its start is out of view.
    virtual void lineLabel(double x1, double y1, double x2, double y2, const std::string& text, Rgb color) = 0;
    // Removes everything drawn; the image stays.
    virtual void clear() = 0;
};

}  // namespace ports

#pragma once

#include <QColor>
#include <QImage>
#include <QTransform>
#include <QWidget>
#include <vector>

#include "ports/CanvasPort.h"

// The drawing surface: a white picture of pictureWidth x pictureHeight
// pixels, of which the viewport shows the part under it. The surface is
// never allocated at its size: it paints the exposed part only, the image
// through a scale and the overlay on top. Positions it reports and receives
// are twips of the surface.
class DrawingSurface : public QWidget, public ports::CanvasPort {
    Q_OBJECT
public:
    explicit DrawingSurface(QWidget* viewport);

    // Where the surface's top-left corner lies in the viewport (<= 0 when
    // scrolled), and its size in pixels.
    void setPlacement(QPoint origin, QSize size);
    QPoint origin() const { return origin_; }
    QSize surfaceSize() const { return surfaceSize_; }

    // The image layer: the prepared image drawn through `toSurface` (image
    // pixels to surface pixels) into the rectangle (0, 0, drawnSize).
    void setImage(const QImage& image, const QTransform& toSurface, QSize drawnSize);
    void removeImage();

    void dot(double x, double y, ports::Rgb color) override;
    void line(double x1, double y1, double x2, double y2, ports::Rgb color) override;
    void circle(double cx, double cy, double r, ports::Rgb color) override;
    void arc(double cx, double cy, double r, double startAngle, double endAngle, ports::Rgb color) override;
    void clear() override;

    // The surface as a person sees it in the viewport.
    QImage grabView();

signals:
    void pressed(Qt::MouseButton button, int shiftMask, double x, double y);
    void released(Qt::MouseButton button, double x, double y);
    void moved(double x, double y);
    // Wheel notches, > 0 away from the person.
    void wheeled(int notches, Qt::KeyboardModifiers modifiers);
    void keyPressed(int keyCode, int shiftMask);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Shape {
        enum Kind { Dot, Line, Circle, Arc } kind;
        QRgb color;
        double a, b, c, d, e;  // in pixels of the surface; angles in radians
    };
    void add(const Shape& shape);
    void paintSurface(QPainter& painter, const QRect& exposed) const;
    QPointF toSurface(QPointF widgetPosition) const;
    int wheelRest_ = 0;  // eighths of a degree not yet a whole notch

    QPoint origin_;
    QSize surfaceSize_;
    QImage image_;
    QTransform imageTransform_;
    QSize imageSize_;
    std::vector<Shape> shapes_;
};

// The program's modifier mask: Shift 1, Ctrl 2, Alt 4.
int shiftMaskOf(Qt::KeyboardModifiers modifiers);

// The key code the trace expects for a key, 0 for keys it does not know.
int keyCodeOf(const QKeyEvent& event);

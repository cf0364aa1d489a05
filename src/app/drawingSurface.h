#pragma once

#include <QColor>
#include <QImage>
#include <QTransform>
#include <QWidget>
#include <vector>

#include "feedbackLayer.h"
#include "layerWriter.h"
#include "ports/CanvasPort.h"

// The drawing surface: a white picture of pictureWidth x pictureHeight
// pixels, of which the viewport shows the part under it. The surface is
// never allocated at its size: what shows is kept in a layer of the widget's
// size (paper, image and overlay), moved on a scroll step with only the
// uncovered strips drawn, and drawn again only where the picture changed.
// Every pixel is a function of the surface alone, so the layer after any
// sequence of steps equals a full redraw. Positions it reports and receives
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

    // The image layer: the prepared image stretched through `toSurface` (a
    // scale and an offset, image pixels to surface pixels) into the
    // rectangle (0, 0, drawnSize), each pixel taking the image pixel under
    // its centre.
    void setImage(const QImage& image, const QTransform& toSurface, QSize drawnSize);
    void removeImage();

    void dot(double x, double y, ports::Rgb color) override;
    void line(double x1, double y1, double x2, double y2, ports::Rgb color) override;
    void circle(double cx, double cy, double r, ports::Rgb color) override;
    void arc(double cx, double cy, double r, double startAngle, double endAngle, ports::Rgb color) override;
    // Labels are painted over the layer, each time where its line comes into view.
    void lineLabel(double x1, double y1, double x2, double y2, const std::string& text, ports::Rgb color) override;
    // The overlay drawn again the same after a clear leaves the layer as it
    // is: a scroll step redraws the overlay without repainting it.
    void clear() override;

    // What follows the pointer, over the overlay: only the pixels it left
    // and the pixels it takes are painted again.
    void showPointerShapes(const FeedbackLayer::PointerShapes& shapes);
    const FeedbackLayer::PointerShapes& pointerShapes() const { return feedback_.pointerShapes(); }
    // Elements drawn here show highlighted over the overlay until it is cleared.
    ports::CanvasPort& highlight() { return feedback_; }

    // The surface as a person sees it in the viewport, in the screen's
    // device pixels.
    QImage grabView();

signals:
    void pressed(Qt::MouseButton button, int shiftMask, double x, double y);
    void released(Qt::MouseButton button, double x, double y);
    void moved(double x, double y, Qt::KeyboardModifiers modifiers);
    void left();
    // Wheel notches, > 0 away from the person, at a position of the viewport.
    void wheeled(int notches, Qt::KeyboardModifiers modifiers, QPointF position);
    // A pinch on a touchpad: the change of its spread, at a position of the viewport.
    void pinched(double scale, QPointF position);
    void keyPressed(int keyCode, int shiftMask);
    // Shift, Ctrl or Alt went down or up: the modifiers held from now on.
    void modifiersChanged(Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // One overlay primitive in pixels of the surface: a dot (a, b), a line
    // (a, b)-(c, d), a circle or an arc around (a, b) of radius c from the
    // angle d counter-clockwise by e radians; an arc's end directions (y up)
    // are worked out once, when it is added.
    struct Shape {
        enum Kind { Dot, Line, Circle, Arc } kind;
        QRgb color;
        double a, b, c, d, e;
        QPointF from = {};
        QPointF to = {};
        bool sameAs(const Shape& other) const;
    };
    // Kept apart from the shapes so that finding those in view reads little.
    using Box = layer::PixelBox;

    void add(Shape shape);
    static Box measure(Shape& shape);
    void dropShapesFrom(std::size_t first);
    void requestRepaint();
    void invalidateLayer();
    void bringLayerUpToDate();
    void scrollLayer(QPoint offset);
    void drawLayer(const QRect& area, std::size_t shapeCount);
    void drawOverlay(const QRect& area, std::size_t first, std::size_t last);
    void drawShapes(layer::LayerWriter& writer, std::size_t first, std::size_t last) const;
    QPointF toSurface(QPointF widgetPosition) const;
    int wheelRest_ = 0;  // eighths of a degree not yet a whole notch

    QPoint origin_;
    QSize surfaceSize_;
    QImage image_;  // opaque
    qint64 imageKey_ = 0;
    QTransform imageTransform_;
    QSize imageSize_;

    // shapes_[0, count_) is the overlay; after a clear the rows above are the
    // previous overlay, still compared with what is drawn again.
    std::vector<Shape> shapes_;
    struct Label {
        QLineF line;  // surface pixels
        QString text;
        QRgb color;
    };
    std::vector<Label> labels_;
    void paintLabels(QPainter& painter) const;
    std::vector<Box> boxes_;
    std::size_t count_ = 0;

    QImage layer_;  // device pixels of the widget, rows and columns wrapping round
    bool layerValid_ = false;
    QPoint layerOffset_;  // the surface's top-left corner in the view, device pixels
    QPoint wrap_;  // view pixel (X, Y) is kept at ((X, Y) + wrap_) modulo the layer's size
    std::size_t layerShapes_ = 0;  // shapes_[0, layerShapes_) are in the layer
    bool repaintRequested_ = false;
    FeedbackLayer feedback_{*this};
};

// The program's modifier mask: Shift 1, Ctrl 2, Alt 4.
int shiftMaskOf(Qt::KeyboardModifiers modifiers);

// The key code the trace expects for a key, 0 for keys it does not know.
int keyCodeOf(const QKeyEvent& event);

// The modifiers held once a press (or release) of a key has been taken, which
// the event of a modifier key itself does not always tell.
Qt::KeyboardModifiers modifiersAfter(const QKeyEvent& event, bool pressed);

#include "drawingSurface.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <cmath>

#include "units.h"

namespace {

constexpr double fullTurn = 2 * M_PI;

QRgb rgbOf(ports::Rgb color) { return qRgb(color.red, color.green, color.blue); }

double px(double twips) { return twips / twipsPerPixel; }

}  // namespace

int shiftMaskOf(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

int keyCodeOf(const QKeyEvent& event)
{
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 65 + (key - Qt::Key_A);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

DrawingSurface::DrawingSurface(QWidget* viewport) : QWidget(viewport)
{
    setObjectName("Picture2");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::CrossCursor);
}

void DrawingSurface::setPlacement(QPoint origin, QSize size)
{
    origin_ = origin;
    surfaceSize_ = size;
    update();
}

void DrawingSurface::setImage(const QImage& image, const QTransform& toSurface, QSize drawnSize)
{
    image_ = image;
    imageTransform_ = toSurface;
    imageSize_ = drawnSize;
    update();
}

void DrawingSurface::removeImage()
{
    image_ = QImage();
    update();
}

void DrawingSurface::add(const Shape& shape)
{
    shapes_.push_back(shape);
    update();
}

void DrawingSurface::dot(double x, double y, ports::Rgb color)
{
    add({Shape::Dot, rgbOf(color), px(x), px(y), 0, 0, 0});
}

void DrawingSurface::line(double x1, double y1, double x2, double y2, ports::Rgb color)
{
    add({Shape::Line, rgbOf(color), px(x1), px(y1), px(x2), px(y2), 0});
}

void DrawingSurface::circle(double cx, double cy, double r, ports::Rgb color)
{
    add({Shape::Circle, rgbOf(color), px(cx), px(cy), px(r), 0, 0});
}

void DrawingSurface::arc(double cx, double cy, double r, double startAngle, double endAngle, ports::Rgb color)
{
    add({Shape::Arc, rgbOf(color), px(cx), px(cy), px(r), startAngle, endAngle});
}

void DrawingSurface::clear()
{
    shapes_.clear();
    update();
}

QPointF DrawingSurface::toSurface(QPointF widgetPosition) const { return widgetPosition - QPointF(origin_); }

void DrawingSurface::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.translate(origin_);
    paintSurface(painter, event->rect().translated(-origin_));
}

// Paints the part `exposed` of the surface (surface pixels): white paper, the
// image through a scale, then the overlay in the order it was drawn.
void DrawingSurface::paintSurface(QPainter& painter, const QRect& exposed) const
{
    const QRect paper = exposed & QRect(QPoint(0, 0), surfaceSize_);
    painter.fillRect(paper, Qt::white);
    painter.setClipRect(paper);
    if (!image_.isNull()) {
        // Only the exposed part is scaled: the zoomed picture never exists.
        painter.save();
        painter.setClipRect(paper & QRect(QPoint(0, 0), imageSize_));
        painter.setTransform(imageTransform_, true);
        painter.drawImage(QPointF(0, 0), image_);
        painter.restore();
    }
    QPen pen(Qt::black, 0);
    QRgb current = qRgb(0, 0, 0);
    painter.setPen(pen);
    for (const Shape& s : shapes_) {
        if (s.color != current) {
            current = s.color;
            pen.setColor(QColor::fromRgb(current));
            painter.setPen(pen);
        }
        switch (s.kind) {
        case Shape::Dot: painter.drawPoint(QPointF(s.a, s.b)); break;
        case Shape::Line: painter.drawLine(QPointF(s.a, s.b), QPointF(s.c, s.d)); break;
        case Shape::Circle: painter.drawEllipse(QPointF(s.a, s.b), s.c, s.c); break;
        case Shape::Arc: {
            double span = s.e - s.d;
            while (span < 0)
                span += fullTurn;
            const QRectF box(s.a - s.c, s.b - s.c, 2 * s.c, 2 * s.c);
            painter.drawArc(box, static_cast<int>(std::lround(s.d / fullTurn * 360 * 16)),
                            static_cast<int>(std::lround(span / fullTurn * 360 * 16)));
            break;
        }
        }
    }
}

QImage DrawingSurface::grabView()
{
    QImage view(size(), QImage::Format_RGB32);
    QPainter painter(&view);
    painter.fillRect(view.rect(), palette().color(QPalette::Window));
    painter.translate(origin_);
    paintSurface(painter, view.rect().translated(-origin_));
    return view;
}

void DrawingSurface::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = toSurface(event->position());
    emit pressed(event->button(), shiftMaskOf(event->modifiers()), pixelsToTwips(p.x()), pixelsToTwips(p.y()));
}

void DrawingSurface::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF p = toSurface(event->position());
    emit released(event->button(), pixelsToTwips(p.x()), pixelsToTwips(p.y()));
}

void DrawingSurface::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = toSurface(event->position());
    emit moved(pixelsToTwips(p.x()), pixelsToTwips(p.y()));
}

// Fine-grained wheels and touchpads send parts of a notch: they add up.
void DrawingSurface::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    wheelRest_ += delta.y() != 0 ? delta.y() : delta.x();
    const int notches = wheelRest_ / 120;
    wheelRest_ -= notches * 120;
    if (notches != 0)
        emit wheeled(notches, event->modifiers());
    event->accept();
}

void DrawingSurface::keyPressEvent(QKeyEvent* event)
{
    emit keyPressed(keyCodeOf(*event), shiftMaskOf(event->modifiers()));
}

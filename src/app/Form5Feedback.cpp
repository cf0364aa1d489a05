// The pointer over the picture: the input it carries to the area zoom, the
// trace and the view, the feedback that follows it, and the drag of the
// picture with the middle button or with Space and the left button.

#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>

#include "Form5.h"
#include "drawingSurface.h"
#include "units.h"

// The readout and the scale sit right of the status text, which keeps its
// own field and gives way to them where a text is longer than the room left;
// the readout is wide enough for a usual text not to shift the status text
// at each move.
void Form5::buildFeedback(QStatusBar* statusBar)
{
    statusLabel_->setMinimumWidth(1);
    auto* readout = new QLabel(statusBar);
    readout->setObjectName("pointerReadout");
    readout->setMinimumWidth(readout->fontMetrics().horizontalAdvance(
        QStringLiteral("X 0000.00  Y 0000.00　長さ 0000.00  角度 000.00°")));
    auto* scale = new QLabel(statusBar);
    scale->setObjectName("scaleReadout");
    statusBar->addPermanentWidget(readout);
    statusBar->addPermanentWidget(scale);
    feedback_ = std::make_unique<TracingFeedback>(*surface_, *readout, *scale);
}

// Presses, moves and releases reach the area zoom's band first; then a
// press goes to the area zoom while it is armed and to the trace otherwise,
// unless it drags the picture. Positions cross from pixels to twips in the
// surface.
void Form5::connectSurface()
{
    auto pixel = [](double x, double y) { return view::PixelPoint{twipsToPixels(x), twipsToPixels(y)}; };
    connect(surface_, &DrawingSurface::pressed, this,
            [this, pixel](Qt::MouseButton button, int mask, double x, double y) {
                if (startsPan(button)) {
                    session_->countPress();
                    beginPan(button, x, y);
                    return;
                }
                if (button == Qt::LeftButton)
                    view_->areaZoom().bandLeftDown(pixel(x, y));
                surfacePressed(button, mask, x, y);
            });
    connect(surface_, &DrawingSurface::moved, this,
            [this, pixel](double x, double y, Qt::KeyboardModifiers modifiers) {
                if (pointer_.panButton == Qt::NoButton)
                    view_->areaZoom().bandMove(pixel(x, y));
                pointerMoved(x, y, modifiers);
            });
    connect(surface_, &DrawingSurface::released, this, [this](Qt::MouseButton button, double x, double y) {
        if (pointer_.panButton != Qt::NoButton) {
            if (button == pointer_.panButton) {
                pointer_.panButton = Qt::NoButton;
                view_->endPan();
                feedback_->setPan(pointer_.spaceHeld ? TracingFeedback::Pan::Ready : TracingFeedback::Pan::None);
                followPointer();
            }
            return;
        }
        if (button == Qt::LeftButton)
            view_->areaZoom().bandLeftUp();
        if (view_->areaZoom().armed() && view_->areaZoom().releaseArmed(x, y)) {
            const QPointF at = rasterSnapped(0, x, y);
            session_->pickPoint(at.x(), at.y());
        }
    });
    connect(surface_, &DrawingSurface::keyPressed, this, &Form5::routeKey);
}

// The wheel, a pinch, the pointer leaving and the modifier keys.
void Form5::connectPointer()
{
    connect(surface_, &DrawingSurface::wheeled, this,
            [this](int notches, Qt::KeyboardModifiers modifiers, QPointF at) {
                view_->wheel(notches, modifiers & Qt::ShiftModifier, modifiers & Qt::ControlModifier,
                             {at.x(), at.y()});
            });
    connect(surface_, &DrawingSurface::pinched, this,
            [this](double scale, QPointF at) { view_->pinch(scale, {at.x(), at.y()}); });
    connect(surface_, &DrawingSurface::left, this, [this] {
        pointer_.at.reset();
        session_->pointerLeft();
    });
    connect(surface_, &DrawingSurface::modifiersChanged, this, &Form5::followModifiers);
}

// Surface twips at the surface's present place, as the viewport sees them.
QPointF Form5::inViewport(double x, double y) const
{
    return QPointF(x, y) / twipsPerPixel + QPointF(surface_->origin());
}

void Form5::pointerMoved(double x, double y, Qt::KeyboardModifiers modifiers)
{
    pointer_.at = inViewport(x, y);
    pointer_.modifiers = modifiers;
    if (pointer_.panButton != Qt::NoButton) {
        const QPointF drag = *pointer_.at - pointer_.panFrom;
        view_->dragPan(static_cast<int>(std::lround(drag.x())), static_cast<int>(std::lround(drag.y())));
        return;
    }
    followPointer();
}

// The feedback at the pointer where it is now over the surface: also after
// the surface moved under a pointer that stayed.
void Form5::followPointer()
{
    if (!pointer_.at || !session_)
        return;
    const QPointF onSurface = *pointer_.at - QPointF(surface_->origin());
    const bool picking = !view_->areaZoom().armed() && pointer_.panButton == Qt::NoButton && !pointer_.spaceHeld;
    const int shiftMask = shiftMaskOf(pointer_.modifiers);
    QPointF at(pixelsToTwips(onSurface.x()), pixelsToTwips(onSurface.y()));
    // Raster snap moves the pointer's feedback where it moves the click.
    const auto snapped = picking ? rasterSnap(shiftMask, at.x(), at.y()) : std::nullopt;
    if (snapped) {
        at = snapped->twips;
        feedback_->setRasterMark(TracingFeedback::RasterMark{snapped->twips / twipsPerPixel, snapped->kind});
    } else {
        feedback_->setRasterMark(std::nullopt);
    }
    session_->pointerMoved(at.x(), at.y(), shiftMask, picking);
}

void Form5::followModifiers(Qt::KeyboardModifiers modifiers)
{
    pointer_.modifiers = modifiers;
    followPointer();
}

void Form5::holdSpace(bool held)
{
    pointer_.spaceHeld = held;
    if (pointer_.panButton == Qt::NoButton)
        feedback_->setPan(held ? TracingFeedback::Pan::Ready : TracingFeedback::Pan::None);
    followPointer();
}

bool Form5::startsPan(Qt::MouseButton button) const
{
    return pointer_.panButton == Qt::NoButton &&
           (button == Qt::MiddleButton || (button == Qt::LeftButton && pointer_.spaceHeld));
}

void Form5::beginPan(Qt::MouseButton button, double x, double y)
{
    pointer_.panButton = button;
    pointer_.panFrom = inViewport(x, y);
    view_->beginPan();
    feedback_->setPan(TracingFeedback::Pan::Dragging);
    session_->pointerMoved(x, y, 0, false);
}

// Space drags the picture while it is held; a modifier key changes what a
// click would do, which the feedback shows at once.
void Form5::keyPressEvent(QKeyEvent* event)
{
    if (imageCommand_->isLoading()) {
        if (event->key() == Qt::Key_Escape)
            imageCommand_->cancelLoad();
        return;
    }
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat())
            holdSpace(true);
        return;
    }
    routeKey(keyCodeOf(*event), shiftMaskOf(event->modifiers()));
    if (const Qt::KeyboardModifiers held = modifiersAfter(*event, true); held != pointer_.modifiers)
        followModifiers(held);
}

void Form5::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat())
            holdSpace(false);
        return;
    }
    if (const Qt::KeyboardModifiers held = modifiersAfter(*event, false); held != pointer_.modifiers)
        followModifiers(held);
}

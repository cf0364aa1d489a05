// The pointer over the picture: the feedback that follows it, and the input
// it carries to the tool context and the view.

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

namespace {

std::optional<trace::MouseButton> traceButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return trace::MouseButton::Left;
    case Qt::RightButton: return trace::MouseButton::Right;
    case Qt::MiddleButton: return trace::MouseButton::Middle;
    default: return std::nullopt;
    }
}

}  // namespace

// Presses, moves, releases and keys over the picture go to the tool context,
// in twips of the surface.
void Form5::connectSurface()
{
    connect(surface_, &DrawingSurface::pressed, this, [this](Qt::MouseButton button, int mask, double x, double y) {
        if (const auto pressed = traceButton(button))
            tools_->press(*pressed, mask, x, y);
    });
    connect(surface_, &DrawingSurface::moved, this, [this](double x, double y, Qt::KeyboardModifiers modifiers) {
        tools_->move(x, y, shiftMaskOf(modifiers));
    });
    connect(surface_, &DrawingSurface::released, this, [this](Qt::MouseButton button, double x, double y) {
        if (const auto released = traceButton(button))
            tools_->release(*released, x, y);
    });
    connect(surface_, &DrawingSurface::keyPressed, this,
            [this](int keyCode, int shiftMask) { tools_->key(keyCode, shiftMask); });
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
    connect(surface_, &DrawingSurface::left, this, [this] { tools_->pointerLeft(); });
    connect(surface_, &DrawingSurface::modifiersChanged, this,
            [this](Qt::KeyboardModifiers modifiers) { tools_->modifiersChanged(shiftMaskOf(modifiers)); });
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
    if (vectorise_->running()) {
        if (event->key() == Qt::Key_Escape)
            vectorise_->cancel();
        return;
    }
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat())
            tools_->holdSpace(true);
        return;
    }
    tools_->key(keyCodeOf(*event), shiftMaskOf(event->modifiers()));
    tools_->modifiersChanged(shiftMaskOf(modifiersAfter(*event, true)));
}

void Form5::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat())
            tools_->holdSpace(false);
        return;
    }
    tools_->modifiersChanged(shiftMaskOf(modifiersAfter(*event, false)));
}

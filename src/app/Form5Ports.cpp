// What the trace, the view and the image command ask of the main window:
// the widgets around the drawing surface, shown as they are told.

#include <QMenuBar>
#include <QRubberBand>
#include <QScrollBar>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include "Form2.h"
#include "Form5.h"
#include "drawingSurface.h"
#include "image/imageDrawing.h"
#include "units.h"

void Form5::focusMainWindow() { setFocus(); }

double Form5::windowWidthTwips() const { return pixelsToTwips(frameGeometry().width()); }

double Form5::windowHeightTwips() const { return pixelsToTwips(frameGeometry().height()); }

void Form5::setCrossPointer(bool cross) { feedback_->setCrossPointer(cross); }

// A pointer that stays while the surface moves under it is over another
// point of the picture.
void Form5::placeSurface(double left, double top, int width, int height)
{
    surface_->setPlacement(QPoint(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top))),
                           QSize(width, height));
    if (tools_)
        tools_->followPointer();
}

QScrollBar* Form5::scrollBarWidget(Bar bar) const { return bar == Bar::Horizontal ? hScroll_ : vScroll_; }

void Form5::showScrollBar(Bar bar, const view::ScrollBar& state, bool enabled)
{
    QScrollBar* widget = scrollBarWidget(bar);
    const QSignalBlocker quiet(widget);
    widget->setRange(0, state.maximum);
    widget->setValue(state.value);
    widget->setSingleStep(state.smallChange);
    widget->setPageStep(state.largeChange);
    widget->setEnabled(enabled);
}

// The band is drawn in the viewport, over the surface, from surface pixels.
void Form5::showRubberBand(view::PixelPoint anchor, view::PixelPoint corner)
{
    const QPoint origin = surface_->origin();
    rubberBand_->setGeometry(
        QRect(QPoint(anchor.x, anchor.y) + origin, QPoint(corner.x, corner.y) + origin).normalized());
    rubberBand_->show();
}

void Form5::hideRubberBand() { rubberBand_->hide(); }

void Form5::focusSurface() { surface_->setFocus(); }

void Form5::setProbeTimer(bool running)
{
    if (running)
        probeTimer_->start();
    else
        probeTimer_->stop();
}

// The view's sizes are worked out for this window size: it keeps it, and
// cannot be maximised, for the rest of the run. The native window is told
// without being made anew. A maximised window becomes a plain one of the same
// size and place: a window manager would otherwise put a window that can no
// longer be maximised back where it was before, at its new size.
void Form5::lockWindowSize()
{
    if (sizeLocked_)
        return;
    sizeLocked_ = true;
    const QRect frame = frameGeometry();
    const QSize inner = size();
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    setFixedSize(inner);
    const Qt::WindowFlags flags = windowFlags() & ~Qt::WindowMaximizeButtonHint;
    overrideWindowFlags(flags);
    if (QWindow* window = windowHandle())
        window->setFlags(flags);
    move(frame.topLeft());
    // The window manager answers later, perhaps with borders a maximised
    // window did not have: then the frame is kept on the screen it is on.
    for (int ms : {100, 300, 1000})
        QTimer::singleShot(ms, this, [this] { keepFrameOnScreen(); });
}

void Form5::keepFrameOnScreen()
{
    const QRect screen = this->screen()->availableGeometry();
    const QRect frame = frameGeometry();
    const QSize excess = (frame.size() - screen.size()).expandedTo(QSize(0, 0));
    if (excess.width() > 0 || excess.height() > 0)
        setFixedSize(size() - excess);
    QRect placed(frame.topLeft(), frame.size() - excess);
    placed.moveRight(std::min(placed.right(), screen.right()));
    placed.moveBottom(std::min(placed.bottom(), screen.bottom()));
    if (placed.topLeft() != frame.topLeft())
        move(placed.topLeft());
}

// Menus, toolbar and picture take nothing while a picture is prepared; the
// window keeps the keyboard for Escape.
void Form5::setBusy(bool busy)
{
    for (QWidget* part : {static_cast<QWidget*>(menuBar()), centralWidget()})
        part->setEnabled(!busy);
    for (QToolBar* toolBar : findChildren<QToolBar*>())
        toolBar->setEnabled(!busy);
    if (busy)
        setFocus();
    else
        surface_->setFocus();
}

void Form5::setPicture(const QImage& picture)
{
    if (picture.isNull())
        surface_->removeImage();
}

// The prepared image at the current zoom: a transform, never a picture of
// the zoomed size.
void Form5::drawImageLayer(const QImage& picture, float fitRatio, int zoom)
{
    if (picture.isNull()) {
        surface_->removeImage();
        return;
    }
    const image::ImageDrawing drawing = image::imageDrawing(picture.size(), fitRatio, zoom);
    surface_->setImage(picture, drawing.transform, drawing.size);
}

void Form5::showMaxZoom(int maximum) { settingsDialog_->setText1FromProbe(QString::number(maximum)); }

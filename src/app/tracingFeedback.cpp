/*
 * Turns the feedback port's calls, given in twips, into Qt: pointer shapes in pixels on the
 * drawing surface, the readout and scale texts in two status-bar labels, and the pointer's shape.
 * That shape depends on three stored states: the crosshair choice, the pan state and whether a
 * snap would find nothing. Each setter stores its own part and then calls showPointer, which works
 * the shape out from all three.
 */
#include "tracingFeedback.h"

#include <QLabel>

#include "drawingSurface.h"
#include "units.h"

namespace {

// Unrounded pixels, so shapes keep fractional positions; rounding happens only in twipsToPixels.
QPointF pixelsOf(ports::SurfaceTwips at) { return QPointF(at.x, at.y) / twipsPerPixel; }

raster::SnapKind snapKindOf(ports::RasterMarkKind kind)
{
    switch (kind) {
    case ports::RasterMarkKind::Corner: return raster::SnapKind::Corner;
    case ports::RasterMarkKind::End: return raster::SnapKind::End;
    // Centre, and any value outside the listed ones, falls through to the Centre snap kind.
    case ports::RasterMarkKind::Centre: break;
    }
    return raster::SnapKind::Centre;
}

}  // namespace

TracingFeedback::TracingFeedback(DrawingSurface& surface, QLabel& readout, QLabel& scale)
    : surface_(surface), readout_(readout), scale_(scale)
{
    // Both fields stay hidden until setText gives them non-empty text.
    readout_.hide();
    scale_.hide();
}

void TracingFeedback::showPointerFeedback(const ports::PointerFeedback& feedback)
{
    FeedbackLayer::PointerShapes shapes;
    if (feedback.preview) {
        const ports::Rgb c = feedback.preview->color;
        shapes.preview = QLineF(pixelsOf(feedback.preview->from), pixelsOf(feedback.preview->to));
        shapes.previewColor = qRgb(c.red, c.green, c.blue);
    }
    if (feedback.snapMarker)
        shapes.snapMarker = pixelsOf(*feedback.snapMarker);
    for (const ports::SurfaceTwips& p : feedback.followed)
        shapes.followed << pixelsOf(p);
    // The colour is set even when no points are followed.
    shapes.followedColor = qRgb(feedback.followedColor.red, feedback.followedColor.green, feedback.followedColor.blue);
    if (feedback.rasterMark) {
        shapes.rasterMarker = pixelsOf(feedback.rasterMark->at);
        shapes.rasterKind = snapKindOf(feedback.rasterMark->kind);
    }
    surface_.showPointerShapes(shapes);
    setText(readout_, feedback.readout);
    // The pointer is worked out again only when the snap state flips, not on every pointer move.
    if (feedback.nothingToSnap != nothingToSnap_) {
        nothingToSnap_ = feedback.nothingToSnap;
        showPointer();
    }
}

void TracingFeedback::showScale(const std::string& text) { setText(scale_, text); }

ports::CanvasPort& TracingFeedback::highlight() { return surface_.highlight(); }

void TracingFeedback::setCrossPointer(bool cross)
{
    cross_ = cross;
    showPointer();
}

void TracingFeedback::showPan(ports::PanPointer pan)
{
    pan_ = pan;
    showPointer();
}

// A drag of the picture shows first, then a snap that would find nothing.
void TracingFeedback::showPointer()
{
    Qt::CursorShape shape = cross_ ? Qt::CrossCursor : Qt::ArrowCursor;
    if (pan_ == ports::PanPointer::Dragging)
        shape = Qt::ClosedHandCursor;
    else if (pan_ == ports::PanPointer::Ready)
        shape = Qt::OpenHandCursor;
    else if (nothingToSnap_)
        shape = Qt::ForbiddenCursor;
    if (surface_.cursor().shape() != shape)
        surface_.setCursor(shape);
}

// Only a changed text is set: the status bar lays itself out again for each.
// A field without text leaves its room to the status text.
void TracingFeedback::setText(QLabel& label, const std::string& text)
{
    const QString shown = QString::fromStdString(text);
    if (label.text() == shown)
        return;
    label.setText(shown);
    label.setVisible(!shown.isEmpty());
}

#pragma once

#include <QPointF>
#include <QString>
#include <optional>

#include "raster/rasterSnap.h"

#include "ports/FeedbackPort.h"

class DrawingSurface;
class QLabel;

// The Qt form of the feedback: the preview and the snap marker over the
// drawing surface, the readout and the scale in status-bar fields of their
// own, and the pointer's shape, which several parties ask for.
class TracingFeedback : public ports::FeedbackPort {
public:
    TracingFeedback(DrawingSurface& surface, QLabel& readout, QLabel& scale);

    void showPointerFeedback(const ports::PointerFeedback& feedback) override;
    void showScale(const std::string& text) override;
    ports::CanvasPort& highlight() override;

    // The pointer the picture shows by itself: the crosshair, or the arrow
    // of the area zoom.
    void setCrossPointer(bool cross);
    // A drag of the picture can begin (Space held) or is under way.
    void showPan(ports::PanPointer pan) override;

private:
    void showPointer();
    static void setText(QLabel& label, const std::string& text);

    DrawingSurface& surface_;
    QLabel& readout_;
    QLabel& scale_;
    bool cross_ = true;
    bool nothingToSnap_ = false;
    ports::PanPointer pan_ = ports::PanPointer::None;
};

// Raster snap in the window: its switch in the point tool menu, its field in
// the status bar, and the presses it moves onto the drawn strokes.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include "Form5.h"
#include "tracingFeedback.h"
#include "units.h"

void Form5::buildRasterSnap(QMenu* pointTools)
{
    pointTools->addSeparator();
    rasterSnapAction_ = pointTools->addAction(QStringLiteral("ラスタスナップ(&R)"));
    rasterSnapAction_->setObjectName("mnuRasterSnap");
    rasterSnapAction_->setCheckable(true);
    rasterSnapAction_->setShortcut(QKeySequence(Qt::Key_R));
    rasterSnapAction_->setShortcutContext(Qt::WindowShortcut);
    connect(rasterSnapAction_, &QAction::toggled, this, [this](bool on) {
        settings_.rasterSnap = on;
        settings_.writeRasterSnap(on);
        showRasterSnap();
        followPointer();
    });
    rasterSnapLabel_ = new QLabel(statusBar());
    rasterSnapLabel_->setObjectName("rasterSnapField");
    rasterSnapLabel_->setContentsMargins(0, 0, 4, 0);
    rasterSnapLabel_->setToolTip(QStringLiteral("ラスタスナップ（R キーで切り替え）"));
    statusBar()->addPermanentWidget(rasterSnapLabel_);
}

void Form5::showRasterSnap()
{
    const QSignalBlocker quiet(rasterSnapAction_);
    rasterSnapAction_->setChecked(settings_.rasterSnap);
    // Short, so that the readouts beside it keep their room in the window.
    rasterSnapLabel_->setText(settings_.rasterSnap ? QStringLiteral("ラスタ オン") : QStringLiteral("ラスタ オフ"));
}

// A click of a pick or of the scale measurement lands on the stroke drawn
// near it; the element snap (Shift) goes first and finds its own point.
std::optional<RasterSnapping::Result> Form5::rasterSnap(int shiftMask, double x, double y)
{
    const trace::Trace& trace = document_.trace();
    const bool picking = trace.traceState == trace::TraceState::Tracing ||
                         trace.traceState == trace::TraceState::CalibratingX ||
                         trace.traceState == trace::TraceState::CalibratingY;
    if (!settings_.rasterSnap || shiftMask != 0 || !picking)
        return std::nullopt;
    return rasterSnapping_.snap(trace.picture, view_->fitRatio(), view_->transform().zoom, {x, y}, settings_.snapAperture);
}

QPointF Form5::rasterSnapped(int shiftMask, double x, double y)
{
    const auto snapped = rasterSnap(shiftMask, x, y);
    return snapped ? snapped->twips : QPointF(x, y);
}

// The calibration by control points in the window: its command, the table of
// points beside the picture, and the drawing's grid over it.

#include <QAction>
#include <QMenu>

#include "Form5.h"
#include "controlPointTable.h"
#include "drawingSurface.h"

void Form5::buildCalibration(QMenu* pointTools, QMenu* display)
{
    // The table reads the trace it is given; it docks on the right and stays hidden until the
    // start command below actually enters control-point placement.
    controlPoints_ = new ControlPointTable(document_.trace(), this);
    controlPoints_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    addDockWidget(Qt::RightDockWidgetArea, controlPoints_);
    controlPoints_->hide();
    // Places and residuals in pixels of the scan as it was read: the grey
    // copy's at its factor, or the prepared picture's.
    controlPoints_->setPixelScale([this] {
        const trace::Trace& trace = document_.trace();
        const QSize fitted = view_->transform().fittedPicture;
        // The scan width is the grey copy's width times its factor, or the picture's width when
        // there is no grey copy. For example, a grey copy 2000 wide at factor 2 shown fitted 800
        // wide gives 4000 / 800 = 5.0 scan pixels per fitted pixel.
        const int scanWidth = trace.scanGrey.isNull() ? trace.picture.width() : trace.scanGrey.width() * trace.scanFactor;
        // An empty fitted picture or a zero scan width gives 1.0, so the division never runs on
        // zero.
        return fitted.isEmpty() || scanWidth == 0 ? 1.0 : double(scanWidth) / fitted.width();
    });
    controlPoints_->setActions({
        [this](std::size_t i, geometry::Point p) { session_->retypeControlPoint(i, p); },
        [this](std::size_t i, bool check) { session_->setCheckPoint(i, check); },
        [this](std::size_t i) { session_->removeControlPoint(i); },
        [this](std::size_t i) {
            session_->placeControlPointAgain(i);
            // Focus goes back to the surface so that the next press there places the point again.
            surface_->setFocus();
        },
        [this](std::optional<geometry::FitModel> model) { session_->chooseControlModel(model); },
        [this](int i) { view_->selectControlPoint(i); },
        [this] { session_->finishControlPoints(); },
    });
    document_.listen([this](trace::Change changes) {
        // Only changes that include Scales rebuild the table; other changes leave it as it is.
        if (any(changes, trace::Change::Scales))
            controlPoints_->refresh();
    });

    pointTools->addSeparator();
    QAction* start = pointTools->addAction(QStringLiteral("基準点で校正(&K)..."));
    start->setObjectName("mnuControlPoints");
    connect(start, &QAction::triggered, this, [this] {
        session_->startControlPoints();
        // Starting may not enter placement, and then the table is neither refreshed nor shown.
        if (document_.trace().traceState == trace::TraceState::PlacingControlPoints) {
            controlPoints_->refresh();
            controlPoints_->show();
        }
    });
    // The dock's own toggle action keeps the menu item's check in step with whether the table is
    // shown, including when the table's close box is used.
    QAction* table = controlPoints_->toggleViewAction();
    table->setText(QStringLiteral("基準点の表(&T)"));
    table->setObjectName("mnuControlPointTable");
    pointTools->addAction(table);

    display->addSeparator();
    gridAction_ = display->addAction(QStringLiteral("グリッド(&G)"));
    gridAction_->setObjectName("mnuGrid");
    gridAction_->setCheckable(true);
    connect(gridAction_, &QAction::toggled, this, [this](bool on) { view_->showGrid(on); });
}

#pragma once

#include <QRect>

#include "image/backgroundRun.h"
#include "interaction/traceSession.h"
#include "ports/MessagePort.h"
#include "ports/ProgressPort.h"
#include "ports/StatusPort.h"
#include "ports/ViewPort.h"
#include "raster/vectorise.h"
#include "trace/settings.h"
#include "view/view.h"

namespace workflows {

struct VectorisePorts {
    ports::MessagePort& messages;
    ports::StatusPort& status;
    ports::ProgressPort& progress;
    ports::ViewPort& window;
};

// Vectorising: the drawn lines of a box dragged over the picture, or of the
// whole picture, become lines, arcs and circles of the trace, one group. The
// work runs beside the window with the progress bar; Escape stops it and
// nothing is added. Each run takes the shortest stroke, the fit's tolerance
// and whether text is left out from the settings as they are then.
class VectoriseCommand {
public:
    VectoriseCommand(const trace::TraceDocument& document, const trace::Settings& settings,
                     trace::TraceSession& session, view::View& view, const VectorisePorts& ports);

    // 領域をベクトル化: the next box dragged over the picture is vectorised.
    void chooseRegion();
    // 全体をベクトル化.
    void wholePicture();
    void cancel();
    bool running() const { return background_.running(); }

private:
    bool ready();
    void run(QRect pictureBox);

    const trace::Trace& trace_;
    const trace::Settings& settings_;
    trace::TraceSession& session_;
    view::View& view_;
    VectorisePorts ports_;
    image::BackgroundRun background_;
};

// What the vectorising leaves out and how closely it fits, from the settings.
raster::VectoriseOptions vectoriseOptions(const trace::Settings& settings);

}  // namespace workflows

#pragma once

#include <QSettings>
#include <QTemporaryDir>

#include "fakes/TraceSetup.h"
#include "fakes/SessionFakes.h"
#include "interaction/traceSession.h"

namespace trace {

// The document, settings of its own, a program folder of its own and
// scripted ports.
struct WorldPorts {
    QTemporaryDir dir;
    QSettings store{dir.filePath("Quorlinetracker.ini"), QSettings::IniFormat};
    Settings settings{store, dir.path()};
    TraceDocument document;
    // Set-ups write the trace directly, as a restore does.
    Trace& trace = TraceSetup::of(document);
    Log log;
    LoggedMessages messages{log};
    LoggedInput input{log};
    LoggedStatus status{log};
    RecordingCanvas canvas;
    FakeView window{log};
    RecordingFeedback feedback;
};

// The view's part of the coordinate chain alone, as a view would keep it for
// a picture 400 pixels high at zoom 1.
struct TransformOnly {
    explicit TransformOnly(WorldPorts&) { view.pictureHeight = 400; }
    const ViewTransform& transform() const { return view; }

    ViewTransform view;
};

// A trace workflow over the ports, its clicks mapped through `ViewPart`.
template <class ViewPart>
struct WorldWith : WorldPorts, ViewPart {
    TraceSession session{document, ViewPart::transform(), settings,
                         SessionPorts{messages, input, status, canvas, window, feedback}, dir.path()};

    WorldWith() : ViewPart(static_cast<WorldPorts&>(*this))
    {
        settings.readAtStartUp();
        trace.traceState = TraceState::NoImage;
    }


    void press(double x, double y, int shift = 0) { session.mousePressed(MouseButton::Left, shift, x, y); }

    // Calibrated over 1000 twips as 25 units, common scale: 0.025 per twip.
    void calibrate()
    {
        trace.traceState = TraceState::CalibratingX;
        input.answers = {std::string("25")};
        press(1000, 3000);
        press(2000, 3000);
        log.clear();
    }

    // Zooms the bare transform as the view would.
    void setZoom(int z)
    {
        this->view.zoom = z;
        this->view.pictureHeight = 400 * z;
    }
};

using World = WorldWith<TransformOnly>;

}  // namespace trace

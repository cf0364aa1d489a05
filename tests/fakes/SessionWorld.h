#pragma once

#include <QSettings>
#include <QTemporaryDir>

#include "fakes/SessionFakes.h"
#include "interaction/traceSession.h"

namespace trace {

// A trace workflow with scripted ports, settings of its own and a program
// folder of its own. The picture is 400 pixels high at zoom 1.
struct World {
    QTemporaryDir dir;
    QSettings store{dir.filePath("Quorlinetracker.ini"), QSettings::IniFormat};
    Settings settings{store, dir.path()};
    TraceDocument document;
    // Set-ups write the trace directly, as a restore does.
    Trace& trace = document.startHistory();
    Log log;
    LoggedMessages messages{log};
    LoggedInput input{log};
    LoggedStatus status{log};
    RecordingCanvas canvas;
    FakeView window{log};
    RecordingFeedback feedback;
    TraceSession session{document, settings, SessionPorts{messages, input, status, canvas, window, feedback},
                         dir.path()};

    World()
    {
        settings.readAtStartUp();
        trace.traceState = TraceState::NoImage;
        trace.pictureHeight = 400;
    }

    SessionState& state() { return document.state(); }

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

    void setZoom(int z)
    {
        trace.zoomFactor = static_cast<std::int16_t>(z);
        trace.pictureHeight = static_cast<std::int16_t>(400 * z);
    }
};

}  // namespace trace

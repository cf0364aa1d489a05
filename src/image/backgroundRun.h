#pragma once

#include <QObject>
#include <functional>

#include "image/pictureReading.h"
#include "image/preparation.h"
#include "ports/ProgressPort.h"
#include "ports/StatusPort.h"

namespace image {

// Runs work on a picture file (a preparation, counting its pages) on a
// thread of its own while the calling (window) thread's events go on, so the
// window repaints and takes Escape. What the work tells the status text and
// the progress bar is carried over to the calling thread in order.
class BackgroundRun {
public:
    using Work = std::function<void(ports::StatusPort&, ports::ProgressPort&, ReadControl&)>;

    // Returns when the work has ended; its result is what it left behind.
    void run(const Work& work, ports::StatusPort& status, ports::ProgressPort& progress);
    // Asks the running work to stop at its next row; nothing when none runs.
    void cancel();
    bool running() const { return control_ != nullptr; }

private:
    QObject context_;  // lives in the calling thread: carried calls run there
    ReadControl* control_ = nullptr;
};

}  // namespace image

// The maximum-zoom probe: the test image is enlarged a step at each tick of
// the probe timer until a step's surface is too large or the ceiling is passed.

#include <utility>

#include "view/view.h"

namespace view {

void View::beginProbe()
{
    probing_ = true;
    probeEnded_ = false;
}

void View::runProbe() { ports_.widgets.setProbeTimer(true); }

void View::probeTick()
{
    if (probing_)
        zoomIn();
}

void View::stopProbe()
{
    if (!probing_)
        return;
    probing_ = false;
    ports_.widgets.setProbeTimer(false);
}

bool View::takeProbeEnd() { return std::exchange(probeEnded_, false); }

// The stored maximum is never below 1: the unzoomed image always shows.
// Outside the probe the trace stays; the probe's end is taken by the image
// command, which goes on to its dialog load.
void View::maximumFound(int maximum, const std::string& message)
{
    const bool wasProbing = probing_;
    ports_.messages.showMessage(message, "設定完了", ports::Buttons::Ok);
    stopProbe();
    settings_.writeLimit(maximum);
    settings_.maxZoom = static_cast<std::int16_t>(maximum);
    ports_.widgets.showMaxZoom(maximum);
    settings_.writeNeedCalc(false);
    settings_.needCalc = false;
    probeEnded_ = wasProbing;
}

}  // namespace view

// The maximum-zoom probe: the test image is enlarged a step at each tick of
// the probe timer until a step cannot be drawn or the ceiling is passed.

#include "view/view.h"

namespace view {

void View::startProbe()
{
    probing_ = true;
    // A failed drawing of the test image has already ended the probe.
    if (!hooks_.testRead()) {
        stopProbe();
        return;
    }
    if (probing_)
        ports_.widgets.setProbeTimer(true);
}

void View::recalculateMaxZoom()
{
    graphRet();
    settings_.needCalc = true;
    startProbe();
}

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

// The stored maximum is never below 1: the unzoomed image always shows.
// Outside the probe the trace stays; only the probe goes on to the image
// command's dialog load, which starts a new trace.
void View::maximumFound(int maximum, const std::string& message)
{
    const bool wasProbing = probing_;
    ports_.messages.showMessage(message, "設定完了", ports::Buttons::Ok);
    stopProbe();
    settings_.writeLimit(maximum);
    settings_.maxZoom = static_cast<std::int16_t>(maximum);
    hooks_.showMaxZoom(maximum);
    settings_.writeNeedCalc(false);
    settings_.needCalc = false;
    if (wasProbing)
        hooks_.dialogLoad();
}

}  // namespace view

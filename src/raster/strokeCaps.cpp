// Where one side of a stroke ends: its gaps, bridged or not, and the caps
// of its free ends.

#include "raster/sideFollower.h"

namespace raster::follow {

// Returns false without reading while drawn exceeds fadingWidth. Otherwise, once fewestCapPoints
// values are kept, ink below half their median marks where a dip began; a later station back above
// that level, with a dip on record, lets stopsAtGap decide whether the side ends.
bool SideFollower::dippedAcrossGap(Vec centre, const Section& section)
{
    if (drawn > fadingWidth)
        return false;
    const double ink = window.inkAcross(centre, perpendicular(heading), inkHalf());
    if (carried.size() >= fewestCapPoints && ink < median({carried.begin(), carried.end()}) / 2) {
        // value_or keeps the first dipping point while the dip runs over several stations.
        dipFrom = dipFrom.value_or(side.points.size());
        return false;
    }
    // Only clean sections feed the median, in a window of at most capLine + capPlateau values, so
    // junction widening does not raise it.
    if (kindOf(section, width) == StationKind::Clean) {
        carried.push_back(ink);
        if (carried.size() > capLine + capPlateau)
            carried.pop_front();
    }
    return dipFrom && stopsAtGap(centre);
}

bool SideFollower::stopsAtGap(Vec beyond)
{
    const auto from =
        static_cast<std::ptrdiff_t>(std::min(dipFrom.value_or(side.points.size()), side.points.size()));
    dipFrom.reset();
    // The dip's points are taken off before gapCrossed so capAxis fits its line to the stroke
    // before the dip; they are put back when the gap is bridged.
    const std::vector<Vec> dip(side.points.begin() + from, side.points.end());
    side.points.erase(side.points.begin() + from, side.points.end());
    if (gapCrossed(beyond) > bridge) {
        stop(FollowStop::Gap, last());
        placeCap();
        return true;
    }
    side.points.insert(side.points.end(), dip.begin(), dip.end());
    return false;
}

// Counts consecutive sections narrower than narrowRatio * width - narrowMargin; a wide enough one
// resets the count. Example: width 5 allows 5 narrow sections; on the 6th the points from the
// first narrow one are dropped and the side stops at a junction.
bool SideFollower::narrowedFor(const Section& section)
{
    if (section.width >= narrowRatio * width - narrowMargin) {
        narrow = 0;
        return false;
    }
    // Post-increment: only the first narrow section records where the run began.
    if (narrow++ == 0)
        narrowFrom = side.points.size();
    if (narrow <= std::max(3.0, width))
        return false;
    side.points.resize(narrowFrom);
    stop(FollowStop::Junction, last());
    return true;
}

void SideFollower::placeCap()
{
    // Settled when the ink ended, and nothing followed since.
    if (settledAt && *settledAt == side.points.size()) {
        side.end.at = snapPoint(settledCap);
        return;
    }
    if (const std::optional<Vec> cap = settleCap()) {
        side.end.at = snapPoint(*cap);
        return;
    }
    // With no cap found, points within half a width of the end are trimmed instead.
    const Vec end = last();
    while (!side.points.empty() && length(side.points.back() - end) < width / 2)
        side.points.pop_back();
}

std::optional<Vec> SideFollower::settleCap()
{
    // Reads along the axis from its origin to capReach for where the ink falls to half the
    // plateau, drops trailing points more than curledAside off the axis or within half a width of
    // that fall, and records the axis direction in capHeading.
    const std::optional<CapAxis> axis = capAxis();
    const std::optional<double> fall = axis ? halfFall(*axis, 0, capReach()) : std::nullopt;
    if (!fall)
        return std::nullopt;
    const Vec across = perpendicular(axis->along);
    while (!side.points.empty() && (std::abs(dot(side.points.back() - axis->origin, across)) > curledAside ||
                                    dot(side.points.back() - axis->origin, axis->along) > *fall - width / 2))
        side.points.pop_back();
    capHeading = axis->along;
    return axis->origin + axis->along * *fall;
}

std::optional<SideFollower::CapAxis> SideFollower::capAxis()
{
    const std::size_t n = side.points.size();
    // On a short stretch, the curl's far half is kept to have a line to read along.
    const std::size_t skip =
        std::max((curlSteps() + 1) / 2, std::min(curlSteps(), n - std::min(n, fewestCapPoints)));
    if (n < skip + fewestCapPoints)
        return std::nullopt;
    const std::size_t count = std::min(static_cast<std::size_t>(capLine + capPlateau), n - skip);
    const std::vector<Vec> before(side.points.end() - static_cast<std::ptrdiff_t>(skip + count),
                                  side.points.end() - static_cast<std::ptrdiff_t>(skip));
    const std::optional<LineFit> line = fitLine(before);
    // A bend before the cap: no straight line to read it along.
    if (!line || bent(*line, before))
        return std::nullopt;
    // Towards the end as the centres ran, not as the heading turned on the cap.
    const Vec along =
        dot(line->direction, before.back() - before.front()) < 0 ? line->direction * -1 : line->direction;
    const Vec across = perpendicular(along);
    // Clear of the cap's blur: the ink across the whole stroke.
    std::vector<double> behind;
    // Only points at least capPlateau back from the end, the skipped ones counted, give the
    // plateau, so it is read where the whole width is inked.
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before.size() - i + skip >= capPlateau)
            behind.push_back(window.inkAcross(before[i], across, inkHalf()));
    const double plateau = median(behind);
    if (!(plateau > 0))
        return std::nullopt;
    // The origin is the last fitted point projected onto the line.
    return CapAxis{line->point + along * dot(before.back() - line->point, along), along, plateau};
}

bool SideFollower::bent(const LineFit& line, const std::vector<Vec>& points)
{
    const Vec across = perpendicular(line.direction);
    std::vector<Vec> local;
    double low = 0;
    double high = 0;
    for (const Vec& p : points) {
        local.push_back({dot(p - line.point, line.direction), dot(p - line.point, across)});
        low = std::min(low, local.back().x);
        high = std::max(high, local.back().x);
    }
    const std::optional<Parabola> fit = fitParabola(local, true);
    const double half = (high - low) / 2;
    // The fit's c, scaled by the square of half the stretch's extent along the line, is compared
    // with bentCap; no fit also counts as bent.
    return !fit || std::abs(fit->c) * half * half > bentCap;
}

double SideFollower::inkAlong(const CapAxis& axis, double s)
{
    const Vec across = perpendicular(axis.along);
    const Vec at = axis.origin + axis.along * s;
    // Three cross-sections half a pixel apart along the axis, averaged to steady the reading.
    return (window.inkAcross(at - axis.along * 0.5, across, inkHalf()) + window.inkAcross(at, across, inkHalf()) +
            window.inkAcross(at + axis.along * 0.5, across, inkHalf())) /
           3;
}

std::optional<double> SideFollower::halfFall(const CapAxis& axis, double from, double to)
{
    const double half = axis.plateau / 2;
    double previous = inkAlong(axis, from);
    for (double s = from + capStep; s <= to; s += capStep) {
        const double here = inkAlong(axis, s);
        // Linear interpolation between the two samples. Example: half 10, previous 14, here 6,
        // capStep 1 gives s - (10 - 6) / (14 - 6) = s - 0.5.
        if (here < half && previous >= half)
            return s - capStep * (half - here) / (previous - here);
        previous = here;
    }
    return std::nullopt;
}

double SideFollower::gapCrossed(Vec beyond)
{
    const std::optional<CapAxis> axis = capAxis();
    // Without an axis the gap counts as `missing`.
    if (!axis)
        return missing;
    double gap = 0;
    const double to = dot(beyond - axis->origin, axis->along) + drawnFlank;
    for (double s = -drawnFlank; s <= to; s += capStep)
        gap += (1 - inkAlong(*axis, s) / axis->plateau) * capStep;
    return gap;
}

void SideFollower::headOnFromBeforeCap()
{
    // Once a gap: the centres just beyond it are the far cap's, no line to settle on.
    const std::size_t fresh = curlSteps() + static_cast<std::size_t>(capLine + capPlateau);
    // After a settle, waits for `fresh` new points before settling again.
    if (settledAt && side.points.size() < *settledAt + fresh)
        return;
    if (const std::optional<Vec> cap = settleCap()) {
        heading = capHeading;
        position = settledCap = *cap;
        // placeCap reuses settledCap while the point count still equals settledAt.
        settledAt = side.points.size();
    }
}

FollowStop SideFollower::beyondGap()
{
    const Vec from = last();
    const int farthest = static_cast<int>(std::ceil(bridge + 4 * width + 6));
    int found = 0;
    // Probes along the heading from floor(bridge) steps out to bridge + 4 * width + 6; two
    // consecutive probes on the stroke mean ink resumes beyond the gap, leaving the picture or
    // running out means the stroke ends.
    for (int k = static_cast<int>(std::floor(bridge)); k <= farthest; ++k) {
        const Vec at = from + heading * (k * stepLength);
        if (!window.inPicture(at))
            break;
        found = onStroke(sectionAt(at)) ? found + 1 : 0;
        if (found >= 2)
            return FollowStop::Gap;
    }
    return FollowStop::End;
}

}  // namespace raster::follow

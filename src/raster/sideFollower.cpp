// Following one side of a stroke: the steps, the heading, junctions,
// crossings gone through and corners turned.

#include "raster/sideFollower.h"

namespace raster::follow {

// step() returns false once it has recorded its own stop, so the Limit stop is written only when
// every allowed step succeeded. Corners are refined only after the whole side is known, since
// their fits need centres on both sides.
Side SideFollower::run()
{
    std::size_t steps = 0;
    while (steps < limit && step())
        ++steps;
    if (steps == limit)
        stop(FollowStop::Limit, last());
    placeCorners();
    return side;
}

// Each call overwrites the end, so the last stop recorded is the one kept.
Side& SideFollower::stop(FollowStop reason, Vec at)
{
    side.end = {snapPoint(at), reason};
    return side;
}

Section SideFollower::sectionAlong(Vec at, Vec along)
{
    return window.section(at, perpendicular(along), captureReach(width), profileSpan(width));
}

// A cross-section counts as the stroke only when it has ink, is not wide ink, and its centre lies
// within jumpLimit(width) of the predicted point.
bool SideFollower::onStroke(const Section& section) const
{
    return section.ink && kindOf(section, width) != StationKind::Wide &&
           std::abs(section.offset) <= jumpLimit(width);
}

// Each step predicts one stepLength ahead along the heading and reads the cross-section there.
// Outside the picture it ends with a cap if already bridging, else at the edge. Wide ink is handed
// to junction(). Where there is no stroke, the follower coasts on and counts the gap. Back on ink,
// the centre is the predicted point moved by the section's offset.
bool SideFollower::step()
{
    const Vec predicted = position + heading * stepLength;
    if (!window.inPicture(predicted)) {
        // Bridging, the ink had already ended inside the picture.
        if (missing > 0) {
            stop(FollowStop::End, last());
            placeCap();
        } else {
            stop(FollowStop::Edge, edgePoint());
        }
        return false;
    }
    const Section section = sectionAt(predicted);
    if (section.ink && section.cut) {
        stop(FollowStop::Edge, edgePoint());
        return false;
    }
    if (section.ink && kindOf(section, width) == StationKind::Wide)
        return junction(predicted);
    if (!onStroke(section)) {
        position = predicted;
        // Straight on along the last centres' line: the bend they
        // showed may be the cap's curl, and says nothing of a gap.
        if (missing == 0 && previousFit)
            heading = *previousFit;
        // This is done only on the first missing step, and only for pens wider than curlingWidth.
        if (missing == 0 && width > curlingWidth)
            headOnFromBeforeCap();
        missing += stepLength;
        // For example, with a bridge of 4 and gapSlack 3, the follower gives up once missing
        // exceeds 7, on the eighth blind step.
        if (missing > bridge + gapSlack) {
            stop(beyondGap(), last());
            placeCap();
            return false;
        }
        return true;
    }
    if (missing > 0 && stopsAtGap(predicted))
        return false;
    if (missing > 0) {
        // Across a gap: the bend of the centres before it says nothing
        // of the heading beyond, and the far cap's centres curl.
        recent.clear();
        previousFit.reset();
        turn = 0;
        // Steering then holds the heading for ceil(width) centres, past the far cap's curl.
        heldFor = curlSteps();
    }
    missing = 0;
    const Vec centre = predicted + perpendicular(heading) * section.offset;
    if (narrowedFor(section) || dippedAcrossGap(centre, section))
        return false;
    const Vec previous = last();
    side.points.push_back(centre);
    if (kindOf(section, width) == StationKind::Clean) {
        side.widths.push_back(section.width);
        // Because size % 4 == 1, the drawn width is measured at the 1st, 5th, 9th and so on clean
        // cross-section.
        if (side.widths.size() % drawnEvery == 1)
            side.drawn.push_back(window.drawnWidth(centre, perpendicular(heading), section.width));
    }
    position = centre;
    travelled += stepLength;
    if (closes(previous, centre)) {
        // The centre that reached the start is dropped, so the start is not repeated at the end.
        side.points.pop_back();
        stop(FollowStop::Closed, start);
        return false;
    }
    if (heldFor > 0)
        --heldFor;
    else
        steer(centre);
    return true;
}

// The start must lie within 1.5 steps of segment a to b, at the clamped projection t. The follower
// must also have travelled more than max(12, 4 * width), for example 20 px at width 5. The way
// must point within 60 degrees of the start heading. The 1e-12 keeps a zero-length segment from
// dividing by zero, and such a segment uses the heading as its way.
bool SideFollower::closes(Vec a, Vec b) const
{
    const Vec d = b - a;
    const double t = std::clamp(dot(start - a, d) / std::max(dot(d, d), 1e-12), 0.0, 1.0);
    const Vec way = length(d) > stepLength / 2 ? normalised(d) : heading;
    return mayClose && travelled > std::max(12.0, 4 * width) && length(start - (a + d * t)) < 1.5 * stepLength &&
           dot(way, startHeading) > 0.5;
}

// The fit uses at most headingPoints (6) recent centres and needs at least 3. The turn is
// smoothed, half old and half new, and clamped to ±largestTurn. With 6 centres the fit lies 3
// centres behind the last, so the heading is turned by 3.5 steps' turn; a turn of 0.02 rad a step
// rotates it by 0.07 rad.
void SideFollower::steer(Vec centre)
{
    recent.push_back(centre);
    if (recent.size() > headingPoints)
        recent.pop_front();
    if (recent.size() < 3)
        return;
    const std::optional<LineFit> line = fitLine(std::vector<Vec>(recent.begin(), recent.end()));
    if (!line)
        return;
    const Vec fitted = dot(line->direction, heading) < 0 ? line->direction * -1 : line->direction;
    if (previousFit) {
        const double change = std::atan2(cross(*previousFit, fitted), dot(*previousFit, fitted));
        turn = std::clamp(0.5 * turn + 0.5 * change, -largestTurn, largestTurn);
    }
    previousFit = fitted;
    // The fitted line points along the middle of the recent centres, half
    // their span behind the last one.
    heading = normalised(rotated(fitted, turn * (static_cast<double>(recent.size()) / 2 + 0.5)));
}

// Axes with a zero heading component are skipped. A border farther than 2 * width + 3 along the
// ray is taken as not reached, for example 7 px at width 2.
Vec SideFollower::edgePoint() const
{
    const Vec from = last();
    double t = 1e300;
    if (heading.x > 0)
        t = std::min(t, (window.width() - from.x) / heading.x);
    if (heading.x < 0)
        t = std::min(t, -from.x / heading.x);
    if (heading.y > 0)
        t = std::min(t, (window.height() - from.y) / heading.y);
    if (heading.y < 0)
        t = std::min(t, -from.y / heading.y);
    return t <= 2 * width + 3 ? from + heading * t : from;
}

// This walks the wide ink along the heading for at most ceil(3 * width + 8) steps, for example 20
// at width 4, counting the entry as the first. It then crosses over the ink, turns a corner, or
// stops at the junction's meeting point.
bool SideFollower::junction(Vec entry)
{
    const int longest = static_cast<int>(std::ceil(3 * width + 8));
    int wide = 1;
    Vec through = entry;
    for (; wide < longest; ++wide) {
        through = entry + heading * (wide * stepLength);
        if (!window.inPicture(through))
            break;
        const Section section = sectionAt(through);
        if (!section.ink || kindOf(section, width) != StationKind::Wide)
            break;
    }
    // A blot, or on a straight stretch a much thinner stroke crossing
    // this one (hatching, text): straight on. On a bend the widened
    // cross-sections of a tight curve look the same.
    const double crossing = std::abs(turn) < straightTurn ? thinCrossing * width : 1;
    // On a straight stretch a crossing no longer than thinCrossing * width steps counts as thin.
    // On a bend only a single wide step does, unless the thin-crossing test at the stretch's
    // middle says so.
    const bool thin =
        wide <= std::max(1.0, crossing) || crossedThinlyAt(entry + heading * ((wide - 1) * stepLength / 2));
    // The stroke must be found again just beyond the wide stretch. Only a crossing that was not
    // thin sets crossed.
    if ((thin || throughCrossings) && onStroke(sectionAt(through))) {
        side.crossed = side.crossed || !thin;
        return crossOver(entry, through);
    }
    const Vec middle = wide >= longest ? entry : entry + heading * ((wide - 1) * stepLength / 2);
    // The last centres lean towards the other ink's blurred flank.
    const double leaning = std::max(2.0, width / 2);
    while (!side.points.empty() && length(side.points.back() - entry) < leaning)
        side.points.pop_back();
    const Vec meeting = meetingAt(middle);
    if (const std::optional<Vec> onward =
            cornerOnward({window.darkness(), window.levelsHere()}, meeting, heading, width))
        return turnCorner(meeting, *onward);
    stop(FollowStop::Junction, meeting);
    return false;
}

// Centres within width / 2 + drawnFlank of the entry are dropped. The course is projected from up
// to courseCentres of the last remaining centres, out to the exit plus that lean, and sought with
// twice the usual reach.
bool SideFollower::crossOver(Vec entry, Vec exit)
{
    const double leaning = width / 2 + drawnFlank;
    while (!side.points.empty() && length(side.points.back() - entry) < leaning)
        side.points.pop_back();
    const Vec before = last();
    const std::size_t count = std::min(side.points.size(), courseCentres);
    const Course on = courseAhead({side.points.end() - static_cast<std::ptrdiff_t>(count), side.points.end()},
                                  before, heading, std::max(dot(exit - before, heading), 0.0) + leaning);
    const Vec across = perpendicular(on.heading);
    const Section section = window.section(on.at, across, 2 * captureReach(width), profileSpan(width));
    // With no clean stroke there, the follower is put one step short of the exit, so its next
    // predicted point is the exit and the old heading is kept.
    if (!section.ink || kindOf(section, width) == StationKind::Wide) {
        position = exit - heading * stepLength;
        return true;
    }
    const Vec resume = on.at + across * section.offset;
    travelled += length(resume - before);
    if (closes(before, resume)) {
        stop(FollowStop::Closed, start);
        return false;
    }
    position = resume;
    heading = on.heading;
    // The steering history is cleared, and the fresh turn comes from the course, so it is not
    // smoothed with the bend before the crossing.
    turn = on.turn * stepLength;
    recent.clear();
    previousFit.reset();
    return true;
}

// The corner is stored both as a centre and as its index in corners, for placeCorners to refine.
// The search starts past the corner's blurred flank. Resuming one step short of the first clean
// cross-section makes the next step land on it.
bool SideFollower::turnCorner(Vec corner, Vec onward)
{
    const Vec before = last();
    corners.push_back(side.points.size());
    side.points.push_back(corner);
    const int longest = static_cast<int>(std::ceil(3 * width + 8));
    // Short of the blurred flank of the stroke before the corner, the
    // centres lean into its ink.
    int k = static_cast<int>(std::ceil(width / 2 + drawnFlank)) + 1;
    for (; k < longest; ++k) {
        const Vec at = corner + onward * (k * stepLength);
        if (!window.inPicture(at))
            break;
        const Section section = sectionAlong(at, onward);
        if (onStroke(section) && kindOf(section, width) != StationKind::Wide)
            break;
    }
    const Vec resume = corner + onward * ((k - 1) * stepLength);
    travelled += length(corner - before) + length(resume - corner);
    // Back at the start on the way into the corner or out of it.
    const bool closedBefore = closes(before, corner);
    // The corner is taken back only when the start was reached on the way into it. When the
    // closing comes on the way out, the corner stays.
    if (closedBefore || closes(corner, resume)) {
        if (closedBefore) {
            side.points.pop_back();
            corners.pop_back();
        }
        stop(FollowStop::Closed, start);
        return false;
    }
    position = resume;
    heading = onward;
    recent.clear();
    previousFit.reset();
    turn = 0;
    return true;
}

// Each corner is refitted from up to capLine + capPlateau (19) centres either side, bounded by its
// neighbouring corners. For example, a corner at 30 with the previous one at 5 fits in on centres
// 11 to 29. Each side needs fewestCapPoints centres. Lines crossing at less than leastCornerTurn
// give no new corner, and a crossing farther than width + drawnFlank from the corner is ignored.
void SideFollower::placeCorners()
{
    // A cap or a junction close beyond a corner may have taken it back.
    while (!corners.empty() && corners.back() >= side.points.size())
        corners.pop_back();
    const auto reach = static_cast<std::size_t>(capLine + capPlateau);
    for (std::size_t k = 0; k < corners.size(); ++k) {
        const std::size_t at = corners[k];
        const std::size_t from = std::max(k > 0 ? corners[k - 1] + 1 : 0, at - std::min(at, reach));
        const std::size_t to =
            std::min(k + 1 < corners.size() ? corners[k + 1] : side.points.size(), at + 1 + reach);
        const std::vector<Vec> in(side.points.begin() + static_cast<std::ptrdiff_t>(from),
                                  side.points.begin() + static_cast<std::ptrdiff_t>(at));
        const std::vector<Vec> out(side.points.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                   side.points.begin() + static_cast<std::ptrdiff_t>(to));
        const std::optional<LineFit> before = in.size() >= fewestCapPoints ? fitLine(in) : std::nullopt;
        const std::optional<LineFit> after = out.size() >= fewestCapPoints ? fitLine(out) : std::nullopt;
        if (!before || !after)
            continue;
        const std::optional<Vec> crossing = intersection(*before, *after, leastCornerTurn);
        if (crossing && length(*crossing - side.points[at]) < width + drawnFlank)
            side.points[at] = *crossing;
    }
}

// This collects up to 2 * capLine of the last centres, newest first. centreOn moves the shared
// window about the middle as a side effect, and if no ink levels are found there the middle is
// returned unchanged.
Vec SideFollower::meetingAt(Vec middle)
{
    std::vector<Vec> before;
    for (auto p = side.points.rbegin(); p != side.points.rend() && before.size() < 2 * capLine; ++p)
        before.push_back(*p);
    if (!window.centreOn(middle))
        return middle;
    return junctionPoint({window.darkness(), window.levelsHere()}, middle, before, width);
}

// This also recentres the shared window. It is false when no ink levels are found about the
// middle.
bool SideFollower::crossedThinlyAt(Vec middle)
{
    return window.centreOn(middle) &&
           crossedThinly({window.darkness(), window.levelsHere()}, middle, heading, width);
}

}  // namespace raster::follow

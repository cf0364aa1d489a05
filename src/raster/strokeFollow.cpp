#include "raster/strokeFollow.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "raster/snapFit.h"
#include "raster/snapSection.h"
#include "raster/snapStroke.h"
#include "raster/snapWindow.h"
#include "raster/strokeJunction.h"

namespace raster {

namespace {

using namespace snap;

constexpr double stepLength = 1;
// The darkness is read from a square that moves with the follower, so that
// a stroke across the whole scan costs no more memory than a click.
constexpr int windowHalf = 48;
constexpr double windowMargin = longestSpan + 4;
constexpr int levelsHalf = 24;
constexpr double seedReach = 4;
constexpr int probeSteps = 4;
constexpr std::size_t headingPoints = 6;
constexpr double largestTurn = 0.3;  // radians a step: tighter than any stroke bends
constexpr double narrowRatio = 0.6;  // narrower than this, the stroke goes on at another width
constexpr double narrowMargin = 0.5;
constexpr double reseedRatio = 0.85;
constexpr double bridgeWidthSway = 0.1;
constexpr double capLine = 12;  // the length before a cap that gives the heading across a gap
// The ink across a stroke is read this far behind a cap, clear of its blur,
// and its half sought this far either side of the last centre.
constexpr double capPlateau = 7;
constexpr double capSearch = 6;
constexpr double capStep = 0.25;
// The thresholded gap may read this much wider than the ink's.
constexpr double gapSlack = 3;
constexpr std::size_t fewestCapPoints = 10;  // on the line before a cap
constexpr double curledAside = 0.75;  // px off the line before a cap
constexpr double bentCap = 0.5;  // px the centres before a cap rise off their chord
constexpr double curlingWidth = 6;  // the centres of narrower strokes hardly curl at a cap
constexpr double straightTurn = 0.01;  // radians a step
// Lines either side of a corner crossing at a smaller angle give no corner.
constexpr double leastCornerTurn = 0.4;
constexpr double drawnStep = 0.25;
// A stroke much thinner than the blur shows only its ink's amount, not its
// width: it is taken as a pixel's pen, not as a hair that no bridge spans.
constexpr double thinnestPen = 1;
// Drawn no wider than this, a stroke's short gaps may stay above the threshold under the blur.
constexpr double fadingWidth = 2;
// A run narrower than this many blurs (standard deviations) shows no plateau
// of its ink's full darkness.
constexpr double plateauBlurs = 1.7;
// The darkness black ink shows in a scan: a scanner reads it well above black.
constexpr double scannedBlack = 215;
constexpr std::size_t drawnEvery = 4;  // clean cross-sections: enough for the median, cheap on long strokes
// The last centres whose line or arc the stroke is taken up on beyond a crossing.
constexpr std::size_t courseCentres = 40;

Vec rotated(Vec v, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The darkness window around the follower and the ink levels found in it,
// read again whenever the follower nears its border.
class MovingWindow {
public:
    explicit MovingWindow(const GreyView& picture) : picture(picture) { }

    // False when no levels of paper and ink are known yet.
    bool cover(Vec p)
    {
        if (!window || !fits(p)) {
            window.emplace(picture, p, windowHalf);
            if (const std::optional<InkLevels> found = inkLevels(*window, p, levelsHalf))
                levels = found;
        }
        return levels.has_value();
    }

    Section section(Vec at, Vec normal, double reach, double span)
    {
        if (!cover(at))
            return {};
        return crossSection(*window, *levels, at, normal, reach, span);
    }

    // The width the pen drew. A blurred stroke is its pen's run of ink
    // spread by the scanner's blur: the darkness across it keeps the run's
    // area (width times contrast), and its spread is the run's plus the
    // blur's; the thresholded run of a thin stroke is widened by the blur.
    double drawnWidth(Vec centre, Vec normal, double inkWidth)
    {
        if (!cover(centre))
            return inkWidth;
        const std::optional<Profile> profile = profileAcross(centre, normal, inkWidth / 2 + drawnFlank);
        if (!profile)
            return inkWidth;
        // A run too thin for its peak to show its width: a faint wide run and
        // a dark narrow one look alike, and what the pen laid down is its
        // ink's amount. Taken as black ink's, the width is the amount over
        // black's contrast with the paper.
        if (const double contrast = scannedBlack - levels->paper; contrast > 0) {
            const double inked = profile->area / contrast;
            if (inked < plateauBlurs * std::sqrt(std::max(profile->spread - inked * inked / 12, 0.0)))
                return std::max(thinnestPen, inked);
        }
        return widthFromPeak(*profile);
    }

    // The darkness above the paper across a stroke: its area, the spread
    // about its mean and its peak.
    struct Profile {
        double area = 0;
        double spread = 0;
        double peak = 0;
    };

    std::optional<Profile> profileAcross(Vec centre, Vec normal, double half) const
    {
        double area = 0;
        double moment = 0;
        double second = 0;
        double peak = 0;
        for (double t = -half; t <= half; t += drawnStep) {
            const double dark = window->at(centre + normal * t) - levels->paper;
            area += dark * drawnStep;
            moment += dark * t * drawnStep;
            second += dark * t * t * drawnStep;
            peak = std::max(peak, dark);
        }
        if (!(area > 0) || !(peak > 0))
            return std::nullopt;
        const double mean = moment / area;
        return Profile{area, second / area - mean * mean, peak};
    }

    // The peak of a run of width w blurred to the measured spread falls as
    // w narrows at a given area; the width whose peak is the one seen.
    static double widthFromPeak(const Profile& profile)
    {
        auto peakOf = [&](double w) {
            const double blur = std::sqrt(std::max(profile.spread - w * w / 12, 1e-6));
            return profile.area / w * std::erf(w / (2 * std::sqrt(2.0) * blur));
        };
        double wide = std::min(profile.area / profile.peak, std::sqrt(12 * std::max(profile.spread, 0.0)));
        double narrow = thinnestPen;
        if (!(wide > narrow) || peakOf(wide) >= profile.peak)
            return std::max(wide, narrow);
        if (peakOf(narrow) <= profile.peak)
            return narrow;
        for (int round = 0; round < 30; ++round) {
            const double middle = (narrow + wide) / 2;
            (peakOf(middle) > profile.peak ? narrow : wide) = middle;
        }
        return (narrow + wide) / 2;
    }

    // The darkness above the paper summed across the stroke: blurring moves
    // it along the stroke but keeps its amount.
    double inkAcross(Vec centre, Vec normal, double half)
    {
        if (!cover(centre))
            return 0;
        double area = 0;
        for (double t = -half; t <= half; t += drawnStep)
            area += (window->at(centre + normal * t) - levels->paper) * drawnStep;
        return area;
    }

    // A fresh window about `p`, for reading all round it.
    bool centreOn(Vec p)
    {
        window.emplace(picture, p, windowHalf);
        if (const std::optional<InkLevels> found = inkLevels(*window, p, levelsHalf))
            levels = found;
        return levels.has_value();
    }

    bool inPicture(Vec p) const { return p.x >= 0 && p.y >= 0 && p.x < picture.width && p.y < picture.height; }
    const DarknessWindow& darkness() const { return *window; }
    const InkLevels& levelsHere() const { return *levels; }
    int width() const { return picture.width; }
    int height() const { return picture.height; }

private:
    bool fits(Vec p) const
    {
        return (p.x - windowMargin >= window->left || window->left == 0) &&
               (p.x + windowMargin <= window->right || window->right == picture.width) &&
               (p.y - windowMargin >= window->top || window->top == 0) &&
               (p.y + windowMargin <= window->bottom || window->bottom == picture.height);
    }

    const GreyView& picture;
    std::optional<DarknessWindow> window;
    std::optional<InkLevels> levels;
};

struct Side {
    std::vector<Vec> points;  // after the start, in order away from it
    std::vector<double> widths;  // of the clean cross-sections
    std::vector<double> drawn;  // their drawn widths
    FollowEnd end;
    bool crossed = false;  // went straight on through a crossing of a stroke as wide
};

SnapPoint snapPoint(Vec v) { return {v.x, v.y}; }

// Steps along one side of the stroke a pixel at a time, each centre from the
// darkness profile across the stroke, the heading turning with the centres.
class SideFollower {
public:
    SideFollower(MovingWindow& window, Vec start, Vec heading, double width, double drawn, double bridge,
                 std::size_t limit, bool mayClose, bool throughCrossings)
        : window(window), start(start), startHeading(heading), width(width), drawn(drawn), bridge(bridge), limit(limit),
          mayClose(mayClose), throughCrossings(throughCrossings), position(start), heading(heading), recent{start}
    { }

    Side run()
    {
        std::size_t steps = 0;
        while (steps < limit && step())
            ++steps;
        if (steps == limit)
            stop(FollowStop::Limit, last());
        placeCorners();
        return side;
    }

private:
    Vec last() const { return side.points.empty() ? start : side.points.back(); }

    Side& stop(FollowStop reason, Vec at)
    {
        side.end = {snapPoint(at), reason};
        return side;
    }

    Section sectionAt(Vec at) { return sectionAlong(at, heading); }
    Section sectionAlong(Vec at, Vec along)
    {
        return window.section(at, perpendicular(along), captureReach(width), profileSpan(width));
    }

    bool onStroke(const Section& section) const
    {
        return section.ink && kindOf(section, width) != StationKind::Wide &&
               std::abs(section.offset) <= jumpLimit(width);
    }

    bool step()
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
            if (missing == 0 && width > curlingWidth)
                headOnFromBeforeCap();
            missing += stepLength;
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
            if (side.widths.size() % drawnEvery == 1)
                side.drawn.push_back(window.drawnWidth(centre, perpendicular(heading), section.width));
        }
        position = centre;
        travelled += stepLength;
        if (closes(previous, centre)) {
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

    // Under a blur as wide as a thin pen, a short gap's ink may stay above
    // the threshold, only dipping below half of what the stroke carries.
    // Where the ink comes back, the gap is measured from before the dip.
    bool dippedAcrossGap(Vec centre, const Section& section)
    {
        if (drawn > fadingWidth)
            return false;
        const double ink = window.inkAcross(centre, perpendicular(heading), inkHalf());
        if (carried.size() >= fewestCapPoints && ink < median({carried.begin(), carried.end()}) / 2) {
            dipFrom = dipFrom.value_or(side.points.size());
            return false;
        }
        if (kindOf(section, width) == StationKind::Clean) {
            carried.push_back(ink);
            if (carried.size() > capLine + capPlateau)
                carried.pop_front();
        }
        return dipFrom && stopsAtGap(centre);
    }

    // Stops at the gap just crossed to `beyond` when it is wider than the
    // bridge. The gap is read along the centres before it: those since the
    // ink dipped are set aside, and come back when the gap is bridged.
    bool stopsAtGap(Vec beyond)
    {
        const auto from =
            static_cast<std::ptrdiff_t>(std::min(dipFrom.value_or(side.points.size()), side.points.size()));
        dipFrom.reset();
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

    // Cross-sections much narrower than the stroke for longer than a free
    // end fades: the stroke goes on at another width, a junction.
    bool narrowedFor(const Section& section)
    {
        if (section.width >= narrowRatio * width - narrowMargin) {
            narrow = 0;
            return false;
        }
        if (narrow++ == 0)
            narrowFrom = side.points.size();
        if (narrow <= std::max(3.0, width))
            return false;
        side.points.resize(narrowFrom);
        stop(FollowStop::Junction, last());
        return true;
    }

    // Across the cap of a wide pen's free end the cross-sections are cut
    // aslant and their centres curl aside, a width's steps or so. The end is
    // where the ink across the stroke falls to half of what it is behind the
    // cap, read along the centres before the curl: the blur spreads a cap
    // evenly about its true place, whatever the pen and the blur. The
    // centres that curl off that line or reach into the cap go.
    void placeCap()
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
        const Vec end = last();
        while (!side.points.empty() && length(side.points.back() - end) < width / 2)
            side.points.pop_back();
    }

    // The cap's place, the centres that curled or reached into it gone.
    std::optional<Vec> settleCap()
    {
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

    // The straight line the centres before a cap's curl ran along, from the
    // last of them towards the cap, and the ink across the stroke there.
    struct CapAxis {
        Vec origin;
        Vec along;
        double plateau = 0;
    };

    std::size_t curlSteps() const { return static_cast<std::size_t>(std::ceil(width)); }
    // How far beyond the line's last centre the cap may lie.
    double capReach() const { return static_cast<double>(curlSteps()) + width / 2 + capSearch; }

    std::optional<CapAxis> capAxis()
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
        for (std::size_t i = 0; i < before.size(); ++i)
            if (before.size() - i + skip >= capPlateau)
                behind.push_back(window.inkAcross(before[i], across, inkHalf()));
        const double plateau = median(behind);
        if (!(plateau > 0))
            return std::nullopt;
        return CapAxis{line->point + along * dot(before.back() - line->point, along), along, plateau};
    }

    // The centres before a cap bend when the parabola through them rises
    // off its chord by more than bentCap: their scatter about the line is a
    // thin stroke's noise as much as a bend.
    static bool bent(const LineFit& line, const std::vector<Vec>& points)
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
        return !fit || std::abs(fit->c) * half * half > bentCap;
    }

    double inkHalf() const { return width / 2 + drawnFlank + 1; }

    // The ink across the stroke at `s` along the axis. A pixel's box along
    // the stroke evens out the noise and keeps the half-way point of a
    // symmetric fall where it is.
    double inkAlong(const CapAxis& axis, double s)
    {
        const Vec across = perpendicular(axis.along);
        const Vec at = axis.origin + axis.along * s;
        return (window.inkAcross(at - axis.along * 0.5, across, inkHalf()) + window.inkAcross(at, across, inkHalf()) +
                window.inkAcross(at + axis.along * 0.5, across, inkHalf())) /
               3;
    }

    // Where, from `from` to `to` along the axis, the ink across the stroke
    // first falls below half of what it is behind the cap.
    std::optional<double> halfFall(const CapAxis& axis, double from, double to)
    {
        const double half = axis.plateau / 2;
        double previous = inkAlong(axis, from);
        for (double s = from + capStep; s <= to; s += capStep) {
            const double here = inkAlong(axis, s);
            if (here < half && previous >= half)
                return s - capStep * (half - here) / (previous - here);
            previous = here;
        }
        return std::nullopt;
    }

    // The gap the follower has just crossed to `beyond`: the ink missing
    // along the axis, in lengths of the stroke's full ink. The blur moves
    // ink into the gap but keeps its amount, so this holds for a gap no
    // wider than the blur, whose ink never falls to half; the thresholded
    // centres tell it only to a pixel or two.
    double gapCrossed(Vec beyond)
    {
        const std::optional<CapAxis> axis = capAxis();
        if (!axis)
            return missing;
        double gap = 0;
        const double to = dot(beyond - axis->origin, axis->along) + drawnFlank;
        for (double s = -drawnFlank; s <= to; s += capStep)
            gap += (1 - inkAlong(*axis, s) / axis->plateau) * capStep;
        return gap;
    }

    // Where the ink stops, the centres across the cap have turned the
    // heading aside: across a gap the stroke is sought on the line it had
    // before.
    void headOnFromBeforeCap()
    {
        // Once a gap: the centres just beyond it are the far cap's, no line to settle on.
        const std::size_t fresh = curlSteps() + static_cast<std::size_t>(capLine + capPlateau);
        if (settledAt && side.points.size() < *settledAt + fresh)
            return;
        if (const std::optional<Vec> cap = settleCap()) {
            heading = capHeading;
            position = settledCap = *cap;
            settledAt = side.points.size();
        }
    }

    // Back at the start, heading the way it left, on the way from centre `a`
    // to centre `b`: the stroke is closed. The way may be longer than a
    // step, across a blot or round a corner.
    bool closes(Vec a, Vec b) const
    {
        const Vec d = b - a;
        const double t = std::clamp(dot(start - a, d) / std::max(dot(d, d), 1e-12), 0.0, 1.0);
        const Vec way = length(d) > stepLength / 2 ? normalised(d) : heading;
        return mayClose && travelled > std::max(12.0, 4 * width) && length(start - (a + d * t)) < 1.5 * stepLength &&
               dot(way, startHeading) > 0.5;
    }

    // The heading is the line through the last centres, turned on by the
    // bend they show, so that on a tight curve the next cross-section is
    // still cut square to the stroke.
    void steer(Vec centre)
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

    // Where the ray from the last centre leaves the picture, when the
    // stroke reaches that far; else the last centre.
    Vec edgePoint() const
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

    // Other ink has merged with the stroke at `entry`. Straight on through
    // it: the junction's middle is halfway through the wide stretch, or its
    // entry when the wide ink goes on (a wider stroke).
    bool junction(Vec entry)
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
        const bool thin =
            wide <= std::max(1.0, crossing) || crossedThinlyAt(entry + heading * ((wide - 1) * stepLength / 2));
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

    // Goes on through the other ink from `entry` to `exit`. The centres
    // either side lean towards its blurred flank: those before it go, and
    // the stroke is taken up again clear of it beyond, on the line or arc
    // its last centres ran along.
    bool crossOver(Vec entry, Vec exit)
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
        turn = on.turn * stepLength;
        recent.clear();
        previousFit.reset();
        return true;
    }

    // Goes on round a corner of the stroke: the corner is a centre, and the
    // centres go on where the cross-sections along the new heading are
    // clear of the corner's ink. The bend of the centres before it says
    // nothing of the heading beyond.
    bool turnCorner(Vec corner, Vec onward)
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

    // The corners again, where the lines through the centres either side
    // cross: read from the ink about a corner, the strokes' lines lean
    // towards its blurred inside.
    void placeCorners()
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

    // Where this stroke's centreline meets the other strokes' at the
    // junction, read on a fresh window about its middle.
    Vec meetingAt(Vec middle)
    {
        std::vector<Vec> before;
        for (auto p = side.points.rbegin(); p != side.points.rend() && before.size() < 2 * capLine; ++p)
            before.push_back(*p);
        if (!window.centreOn(middle))
            return middle;
        return junctionPoint({window.darkness(), window.levelsHere()}, middle, before, width);
    }

    bool crossedThinlyAt(Vec middle)
    {
        return window.centreOn(middle) &&
               crossedThinly({window.darkness(), window.levelsHere()}, middle, heading, width);
    }

    // The ink ended: a gap when the stroke resumes on its line a little
    // beyond the bridge, else a free end.
    FollowStop beyondGap()
    {
        const Vec from = last();
        const int farthest = static_cast<int>(std::ceil(bridge + 4 * width + 6));
        int found = 0;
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

    MovingWindow& window;
    const Vec start;
    const Vec startHeading;
    const double width;
    const double drawn;
    const double bridge;
    const std::size_t limit;
    const bool mayClose;
    const bool throughCrossings;  // straight on through strokes as wide, not only thin ones
    Side side;
    Vec position;
    Vec heading;
    Vec capHeading;  // of the line before the last cap settled
    std::optional<std::size_t> settledAt;  // the centres then
    Vec settledCap;
    std::deque<Vec> recent;
    std::deque<double> carried;  // the ink across the last clean cross-sections of a thin stroke
    std::optional<std::size_t> dipFrom;  // the centres when its ink dipped
    std::optional<Vec> previousFit;
    std::vector<std::size_t> corners;  // the centres that are corners
    std::size_t heldFor = 0;  // steps the heading goes straight on beyond a gap
    double turn = 0;
    double missing = 0;
    double travelled = 0;
    int narrow = 0;
    std::size_t narrowFrom = 0;
};

struct Seed {
    Vec centre;
    Vec direction;
    double width = 0;  // of the ink above the threshold
    double drawn = 0;
};

// The stroke under `from`: its centre, its direction from the longest chord
// of ink and a short straight probe, and its width.
std::optional<Seed> seedAt(MovingWindow& window, Vec from)
{
    if (!window.cover(from))
        return std::nullopt;
    const std::optional<Vec> chord = chordDirection(window.darkness(), window.levelsHere(), from, {});
    if (!chord)
        return std::nullopt;
    const Section across = window.section(from, perpendicular(*chord), seedReach, longestSpan);
    if (!across.ink)
        return std::nullopt;
    const Vec centre = from + perpendicular(*chord) * across.offset;
    std::vector<Vec> centres;
    std::vector<double> widths;
    std::vector<double> drawn;
    for (int k = -probeSteps; k <= probeSteps; ++k) {
        const Vec at = centre + *chord * (k * stepLength);
        const Section section =
            window.section(at, perpendicular(*chord), captureReach(across.width), profileSpan(across.width));
        if (section.ink && std::abs(section.offset) <= jumpLimit(across.width)) {
            centres.push_back(at + perpendicular(*chord) * section.offset);
            widths.push_back(section.width);
            drawn.push_back(window.drawnWidth(centres.back(), perpendicular(*chord), section.width));
        }
    }
    const std::optional<LineFit> line = centres.size() >= 3 ? fitLine(centres) : std::nullopt;
    if (!line)
        return Seed{centre, *chord, across.width, window.drawnWidth(centre, perpendicular(*chord), across.width)};
    std::sort(widths.begin(), widths.end());
    std::sort(drawn.begin(), drawn.end());
    // The lower third: a junction near the seed widens some of them.
    return Seed{centre, dot(line->direction, *chord) < 0 ? line->direction * -1 : line->direction,
                widths[widths.size() / 3], drawn[drawn.size() / 3]};
}

struct Followed {
    FollowedStroke stroke;
    double inkWidth = 0;  // the median of the thresholded runs
};

Followed followFrom(MovingWindow& window, const Seed& seed, double bridgeSetting, std::size_t limit)
{
    const double bridge = bridgeSetting > 0 ? bridgeSetting : 2 * seed.drawn;
    // Straight on through crossings of strokes as wide as this one only when
    // that closes it: a circle crossed by its centre lines.
    Side forward =
        SideFollower(window, seed.centre, seed.direction, seed.width, seed.drawn, bridge, limit, true, true).run();
    if (forward.crossed && forward.end.reason != FollowStop::Closed)
        forward =
            SideFollower(window, seed.centre, seed.direction, seed.width, seed.drawn, bridge, limit, true, false).run();
    FollowedStroke stroke;
    std::vector<double> widths = forward.widths;
    std::vector<double> drawn = forward.drawn;
    if (forward.end.reason == FollowStop::Closed) {
        stroke.closed = true;
        stroke.start = stroke.end = forward.end;
        stroke.chain.push_back(snapPoint(seed.centre));
    } else {
        const Side backward =
            SideFollower(window, seed.centre, seed.direction * -1, seed.width, seed.drawn, bridge, limit, false, false)
                .run();
        widths.insert(widths.end(), backward.widths.begin(), backward.widths.end());
        drawn.insert(drawn.end(), backward.drawn.begin(), backward.drawn.end());
        stroke.start = backward.end;
        stroke.end = forward.end;
        for (auto p = backward.points.rbegin(); p != backward.points.rend(); ++p)
            stroke.chain.push_back(snapPoint(*p));
        stroke.chain.push_back(snapPoint(seed.centre));
    }
    for (const Vec& p : forward.points)
        stroke.chain.push_back(snapPoint(p));
    stroke.width = drawn.empty() ? seed.drawn : median(drawn);
    return {stroke, widths.empty() ? seed.width : median(widths)};
}

}  // namespace

std::optional<FollowedStroke> followStroke(const GreyView& picture, SnapPoint from, const FollowOptions& options)
{
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0 || !std::isfinite(from.x) ||
        !std::isfinite(from.y) || from.x < 0 || from.y < 0 || from.x >= picture.width || from.y >= picture.height)
        return std::nullopt;
    MovingWindow window(picture);
    const std::optional<Seed> seed = seedAt(window, {from.x, from.y});
    if (!seed)
        return std::nullopt;
    // No stroke in a picture runs longer than this many steps each way.
    const std::size_t limit = 8 * (static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(picture.height));
    Seed used = *seed;
    Followed followed = followFrom(window, used, options.bridge, limit);
    // A seed beside a junction sees the stroke wider than it is, and the few
    // cross-sections of a thin blurred stroke's seed may show it narrower:
    // again from the middle of the chain, at the width of its clean
    // cross-sections.
    if (std::abs(followed.inkWidth - seed->width) > (1 - reseedRatio) * seed->width &&
        followed.stroke.chain.size() > 2) {
        const SnapPoint middle = followed.stroke.chain[followed.stroke.chain.size() / 2];
        if (const std::optional<Seed> again = seedAt(window, {middle.x, middle.y})) {
            used = Seed{again->centre, again->direction, followed.inkWidth, followed.stroke.width};
            followed = followFrom(window, used, options.bridge, limit);
        }
    }
    // The default bridge came from the few cross-sections at the seed, whose
    // drawn width a thin stroke's noise sways: again with the whole stroke's.
    if (options.bridge <= 0 && std::abs(followed.stroke.width - used.drawn) > bridgeWidthSway * followed.stroke.width) {
        used.drawn = followed.stroke.width;
        followed = followFrom(window, used, options.bridge, limit);
    }
    if (static_cast<double>(followed.stroke.chain.size()) < std::max(3.0, 2 * followed.inkWidth))
        return std::nullopt;
    return followed.stroke;
}

}  // namespace raster

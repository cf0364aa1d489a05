#pragma once

// The stroke follower's insides, shared by its files: the darkness window
// that moves with it and the follower of one side of a stroke. Only
// strokeFollow.cpp, sideFollower.cpp and strokeCaps.cpp include it.

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <vector>

#include "raster/snapFit.h"
#include "raster/snapSection.h"
#include "raster/snapStroke.h"
#include "raster/snapWindow.h"
#include "raster/strokeFollow.h"
#include "raster/strokeJunction.h"

namespace raster::follow {

using namespace snap;


inline constexpr double stepLength = 1;
// The darkness is read from a square that moves with the follower, so that
// a stroke across the whole scan costs no more memory than a click.
inline constexpr int windowHalf = 48;
inline constexpr double windowMargin = longestSpan + 4;
inline constexpr int levelsHalf = 24;
inline constexpr double seedReach = 4;
inline constexpr int probeSteps = 4;
inline constexpr std::size_t headingPoints = 6;
inline constexpr double largestTurn = 0.3;  // radians a step: tighter than any stroke bends
inline constexpr double narrowRatio = 0.6;  // narrower than this, the stroke goes on at another width
inline constexpr double narrowMargin = 0.5;
inline constexpr double reseedRatio = 0.85;
inline constexpr double bridgeWidthSway = 0.1;
inline constexpr double capLine = 12;  // the length before a cap that gives the heading across a gap
// The ink across a stroke is read this far behind a cap, clear of its blur,
// and its half sought this far either side of the last centre.
inline constexpr double capPlateau = 7;
inline constexpr double capSearch = 6;
inline constexpr double capStep = 0.25;
// The thresholded gap may read this much wider than the ink's.
inline constexpr double gapSlack = 3;
inline constexpr std::size_t fewestCapPoints = 10;  // on the line before a cap
inline constexpr double curledAside = 0.75;  // px off the line before a cap
inline constexpr double bentCap = 0.5;  // px the centres before a cap rise off their chord
inline constexpr double curlingWidth = 6;  // the centres of narrower strokes hardly curl at a cap
inline constexpr double straightTurn = 0.01;  // radians a step
// Lines either side of a corner crossing at a smaller angle give no corner.
inline constexpr double leastCornerTurn = 0.4;
inline constexpr double drawnStep = 0.25;
// A stroke much thinner than the blur shows only its ink's amount, not its
// width: it is taken as a pixel's pen, not as a hair that no bridge spans.
inline constexpr double thinnestPen = 1;
// Drawn no wider than this, a stroke's short gaps may stay above the threshold under the blur.
inline constexpr double fadingWidth = 2;
// A run narrower than this many blurs (standard deviations) shows no plateau
// of its ink's full darkness.
inline constexpr double plateauBlurs = 1.7;
// The darkness black ink shows in a scan: a scanner reads it well above black.
inline constexpr double scannedBlack = 215;
inline constexpr std::size_t drawnEvery = 4;  // clean cross-sections: enough for the median, cheap on long strokes
// The last centres whose line or arc the stroke is taken up on beyond a crossing.
inline constexpr std::size_t courseCentres = 40;

inline Vec rotated(Vec v, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

inline double median(std::vector<double> values)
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

inline SnapPoint snapPoint(Vec v) { return {v.x, v.y}; }

// Steps along one side of the stroke a pixel at a time, each centre from the
// darkness profile across the stroke, the heading turning with the centres.
class SideFollower {
public:
    SideFollower(MovingWindow& window, Vec start, Vec heading, double width, double drawn, double bridge,
                 std::size_t limit, bool mayClose, bool throughCrossings)
        : window(window), start(start), startHeading(heading), width(width), drawn(drawn), bridge(bridge), limit(limit),
          mayClose(mayClose), throughCrossings(throughCrossings), position(start), heading(heading), recent{start}
    { }

    Side run();

private:
    Vec last() const { return side.points.empty() ? start : side.points.back(); }

    Side& stop(FollowStop reason, Vec at);

    Section sectionAt(Vec at) { return sectionAlong(at, heading); }
    Section sectionAlong(Vec at, Vec along);

    bool onStroke(const Section& section) const;

    bool step();

    // Under a blur as wide as a thin pen, a short gap's ink may stay above
    // the threshold, only dipping below half of what the stroke carries.
    // Where the ink comes back, the gap is measured from before the dip.
    bool dippedAcrossGap(Vec centre, const Section& section);

    // Stops at the gap just crossed to `beyond` when it is wider than the
    // bridge. The gap is read along the centres before it: those since the
    // ink dipped are set aside, and come back when the gap is bridged.
    bool stopsAtGap(Vec beyond);

    // Cross-sections much narrower than the stroke for longer than a free
    // end fades: the stroke goes on at another width, a junction.
    bool narrowedFor(const Section& section);

    // Across the cap of a wide pen's free end the cross-sections are cut
    // aslant and their centres curl aside, a width's steps or so. The end is
    // where the ink across the stroke falls to half of what it is behind the
    // cap, read along the centres before the curl: the blur spreads a cap
    // evenly about its true place, whatever the pen and the blur. The
    // centres that curl off that line or reach into the cap go.
    void placeCap();

    // The cap's place, the centres that curled or reached into it gone.
    std::optional<Vec> settleCap();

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

    std::optional<CapAxis> capAxis();

    // The centres before a cap bend when the parabola through them rises
    // off its chord by more than bentCap: their scatter about the line is a
    // thin stroke's noise as much as a bend.
    static bool bent(const LineFit& line, const std::vector<Vec>& points);

    double inkHalf() const { return width / 2 + drawnFlank + 1; }

    // The ink across the stroke at `s` along the axis. A pixel's box along
    // the stroke evens out the noise and keeps the half-way point of a
    // symmetric fall where it is.
    double inkAlong(const CapAxis& axis, double s);

    // Where, from `from` to `to` along the axis, the ink across the stroke
    // first falls below half of what it is behind the cap.
    std::optional<double> halfFall(const CapAxis& axis, double from, double to);

    // The gap the follower has just crossed to `beyond`: the ink missing
    // along the axis, in lengths of the stroke's full ink. The blur moves
    // ink into the gap but keeps its amount, so this holds for a gap no
    // wider than the blur, whose ink never falls to half; the thresholded
    // centres tell it only to a pixel or two.
    double gapCrossed(Vec beyond);

    // Where the ink stops, the centres across the cap have turned the
    // heading aside: across a gap the stroke is sought on the line it had
    // before.
    void headOnFromBeforeCap();

    // Back at the start, heading the way it left, on the way from centre `a`
    // to centre `b`: the stroke is closed. The way may be longer than a
    // step, across a blot or round a corner.
    bool closes(Vec a, Vec b) const;

    // The heading is the line through the last centres, turned on by the
    // bend they show, so that on a tight curve the next cross-section is
    // still cut square to the stroke.
    void steer(Vec centre);

    // Where the ray from the last centre leaves the picture, when the
    // stroke reaches that far; else the last centre.
    Vec edgePoint() const;

    // Other ink has merged with the stroke at `entry`. Straight on through
    // it: the junction's middle is halfway through the wide stretch, or its
    // entry when the wide ink goes on (a wider stroke).
    bool junction(Vec entry);

    // Goes on through the other ink from `entry` to `exit`. The centres
    // either side lean towards its blurred flank: those before it go, and
    // the stroke is taken up again clear of it beyond, on the line or arc
    // its last centres ran along.
    bool crossOver(Vec entry, Vec exit);

    // Goes on round a corner of the stroke: the corner is a centre, and the
    // centres go on where the cross-sections along the new heading are
    // clear of the corner's ink. The bend of the centres before it says
    // nothing of the heading beyond.
    bool turnCorner(Vec corner, Vec onward);

    // The corners again, where the lines through the centres either side
    // cross: read from the ink about a corner, the strokes' lines lean
    // towards its blurred inside.
    void placeCorners();

    // Where this stroke's centreline meets the other strokes' at the
    // junction, read on a fresh window about its middle.
    Vec meetingAt(Vec middle);

    bool crossedThinlyAt(Vec middle);

    // The ink ended: a gap when the stroke resumes on its line a little
    // beyond the bridge, else a free end.
    FollowStop beyondGap();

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

}  // namespace raster::follow

#include "raster/strokeFollow.h"

#include "raster/sideFollower.h"

namespace raster {

namespace {

using namespace follow;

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

/*
 * Finds where a click lands on nearby strokes. rasterSnap checks its input, caps the aperture,
 * reads a darkness window about the click and finds the paper and ink levels around it. snapTo
 * then works in three tiers: corners, then stroke ends, then the foot on a centreline. Within a
 * tier it keeps the candidate nearest the click and inside the aperture, and it returns the first
 * tier that has one. So a corner at the aperture's edge beats a stroke end right at the click.
 */
#include "raster/rasterSnap.h"

#include <algorithm>
#include <cmath>

#include "raster/snapFeatures.h"
#include "raster/snapSearch.h"
#include "raster/snapWindow.h"

namespace raster {

namespace {

using namespace snap;

// Pixels added to the window's half size beyond the aperture and analysedBeyond.
constexpr int profileMargin = 16;
// Otsu's square reaches this far beyond the aperture, and at least the
// smallest reach, so that it always holds paper beside a stroke.
constexpr int levelsBeyond = 6;
// For example, an aperture of 2 gives a levels half size of ceil(6) + 6 = 12, and an aperture of
// 20 gives 26.
constexpr double smallestLevelsReach = 6;

// The nearest of the points within the aperture.
struct Nearest {
    Vec click;
    double aperture = 0;
    std::optional<Vec> best;

    // An empty candidate is ignored. A candidate must be strictly nearer than the best so far, so
    // on a tie the first offered stays.
    void offer(const std::optional<Vec>& p)
    {
        if (p && length(*p - click) <= aperture && (!best || length(*p - click) < length(*best - click)))
            best = p;
    }
};

std::optional<Snap> snapTo(const std::vector<Stroke>& strokes, const DarknessWindow& window, const InkLevels& levels,
                           Vec click, double aperture)
{
    Nearest corner{click, aperture, {}};
    // shared.of[i] is the index of the circle that stroke i lies on, or empty when it lies on
    // none.
    const SharedCircles shared = sharedCircles(strokes, window);
    auto circleOf = [&](std::size_t i) { return shared.of[i] ? &shared.circles[*shared.of[i]] : nullptr; };
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        corner.offer(strokeKink(strokes[i], click, aperture, window));
        // Two strokes on the same shared circle give no corner between them. A stroke with no
        // circle pairs with every other stroke.
        for (std::size_t j = i + 1; j < strokes.size(); ++j)
            if (!shared.of[i] || shared.of[i] != shared.of[j])
                corner.offer(strokesCorner(strokes[i], strokes[j], circleOf(i), circleOf(j)));
    }
    // Each small circle found near the click is crossed with every stroke.
    for (const CircleFit& circle : smallCircles(strokes, window, levels, click, aperture, shared.circles))
        for (const Stroke& stroke : strokes)
            corner.offer(circleCorner(stroke, circle, click));
    // A line crosses a circle whose arcs it cuts apart near the click even
    // where the arcs followed there end at other junctions.
    for (std::size_t c = 0; c < shared.circles.size(); ++c)
        for (std::size_t i = 0; i < strokes.size(); ++i)
            if (shared.of[i] != c)
                corner.offer(circleCorner(strokes[i], shared.circles[c], click));
    // Any corner wins here, before ends are looked at, even when an end lies nearer the click.
    if (corner.best)
        return Snap{SnapKind::Corner, {corner.best->x, corner.best->y}};
    Nearest end{click, aperture, {}};
    for (const Stroke& stroke : strokes) {
        end.offer(strokeEnd(stroke, StrokeSide::Start, window));
        end.offer(strokeEnd(stroke, StrokeSide::End, window));
    }
    if (end.best)
        return Snap{SnapKind::End, {end.best->x, end.best->y}};
    // The perpendicular foot is reported as SnapKind::Centre.
    Nearest foot{click, aperture, {}};
    for (const Stroke& stroke : strokes)
        foot.offer(strokeFoot(stroke, click));
    if (foot.best)
        return Snap{SnapKind::Centre, {foot.best->x, foot.best->y}};
    return std::nullopt;
}

}  // namespace

std::optional<Snap> rasterSnap(const GreyView& picture, SnapPoint click, double aperture)
{
    // The negated comparison also rejects a NaN aperture.
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0 || !(aperture > 0) || !std::isfinite(click.x) ||
        !std::isfinite(click.y))
        return std::nullopt;
    aperture = std::min(aperture, widestSnapAperture);
    const Vec at{click.x, click.y};
    // A click more than an aperture's width outside the picture has nothing in reach.
    if (at.x < -aperture || at.y < -aperture || at.x > picture.width + aperture || at.y > picture.height + aperture)
        return std::nullopt;
    // The half size is ceil(aperture + analysedBeyond) + profileMargin.
    const int halfSize = static_cast<int>(std::ceil(aperture + analysedBeyond)) + profileMargin;
    const DarknessWindow window(picture, at, halfSize);
    const std::optional<InkLevels> levels =
        inkLevels(window, at, static_cast<int>(std::ceil(std::max(aperture, smallestLevelsReach))) + levelsBeyond);
    // With no threshold found between paper and ink, nothing is snapped.
    if (!levels)
        return std::nullopt;
    return snapTo(strokesInReach(window, *levels, at, aperture), window, *levels, at, aperture);
}

}  // namespace raster

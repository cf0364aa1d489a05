#include "raster/snapSearch.h"

#include <algorithm>
#include <cmath>

namespace raster::snap {

namespace {

constexpr std::size_t mostStrokes = 6;
constexpr int mostSeeds = 8;  // a round of seeds
constexpr double explainedMargin = 0.75;  // beyond the thresholded run: a pixel's own size
constexpr double triedRadius = 3;
constexpr double ringBeyond = 4;  // past the junction and the stroke's width
constexpr double ringHalfWidth = 0.75;
constexpr double ringBeyondAperture = 8;
constexpr double sameJunction = 4;  // junction runs whose middles lie this near are one junction
constexpr double nearInk = 2;  // beyond the aperture: how far from the ink a point to land on may lie
// A stroke's blurred edge stays darker than the faint level this far beyond
// its thresholded run: no faint stroke is seeded there.
constexpr double faintFlank = 2.5;
constexpr int mostFaintSeeds = 4;
constexpr double leastThresholdedWidth = 1;

// Where seeds are looked for: a disc or a ring.
struct Region {
    Vec centre;
    double inner = 0;
    double outer = 0;
};

// Pixels whose ink a followed stroke already accounts for.
class Explained {
public:
    Explained(const DarknessWindow& window, double margin) : window(window), margin(margin), marks(window.size(), 0) { }

    bool at(int x, int y) const { return marks[window.index(x, y)] != 0; }

    void markDisc(Vec centre, double radius)
    {
        const int x0 = std::max(window.left, static_cast<int>(std::floor(centre.x - radius)));
        const int x1 = std::min(window.right - 1, static_cast<int>(std::floor(centre.x + radius)));
        const int y0 = std::max(window.top, static_cast<int>(std::floor(centre.y - radius)));
        const int y1 = std::min(window.bottom - 1, static_cast<int>(std::floor(centre.y + radius)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const Vec off = Vec{x + 0.5, y + 0.5} - centre;
                if (dot(off, off) <= radius * radius)
                    marks[window.index(x, y)] = 1;
            }
    }

    // The stroke's own band, through the junctions it goes on beyond: the
    // ink of a stroke that meets it there lies outside the band, and is
    // seeded from the rings around the junction. Where it ends in a junction
    // it may have ended anywhere in it, so that stays open. Only what lies
    // within `region` is marked, when it is given.
    void markStroke(const Stroke& stroke, std::optional<Region> region = std::nullopt)
    {
        const auto& stations = stroke.stations;
        std::size_t first = 0;
        while (first < stations.size() && stations[first].kind != StationKind::Clean)
            ++first;
        std::size_t last = stations.size();
        while (last > first && stations[last - 1].kind != StationKind::Clean)
            --last;
        const double radius = stroke.width / 2 + margin;
        for (std::size_t i = first; i < last; ++i)
            if (stations[i].kind != StationKind::Missing &&
                (!region || length(stations[i].centre - region->centre) <= region->outer + radius))
                markDisc(stations[i].centre, radius);
    }

    bool at(Vec p) const
    {
        const int x = static_cast<int>(std::floor(p.x));
        const int y = static_cast<int>(std::floor(p.y));
        return window.contains(x, y) && at(x, y);
    }

private:
    const DarknessWindow& window;
    const double margin;  // beyond the thresholded run
    std::vector<unsigned char> marks;
};

struct Seed {
    double distance = 0;
    int x = 0;
    int y = 0;
};

// The pixels of the region darker than `above` and no darker than `upTo`, nearest to the click first.
std::vector<Seed> seedsIn(const DarknessWindow& window, double above, double upTo, Vec click, const Region& region)
{
    std::vector<Seed> seeds;
    const int x0 = std::max(window.left, static_cast<int>(std::floor(region.centre.x - region.outer)));
    const int x1 = std::min(window.right - 1, static_cast<int>(std::floor(region.centre.x + region.outer)));
    const int y0 = std::max(window.top, static_cast<int>(std::floor(region.centre.y - region.outer)));
    const int y1 = std::min(window.bottom - 1, static_cast<int>(std::floor(region.centre.y + region.outer)));
    const double inner = region.inner * region.inner;
    const double outer = region.outer * region.outer;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const Vec at{x + 0.5, y + 0.5};
            const Vec fromCentre = at - region.centre;
            const double squared = dot(fromCentre, fromCentre);
            if (squared >= inner && squared <= outer && window.pixel(x, y) > above && window.pixel(x, y) <= upTo)
                seeds.push_back({length(at - click), x, y});
        }
    std::sort(seeds.begin(), seeds.end(), [](const Seed& a, const Seed& b) { return a.distance < b.distance; });
    return seeds;
}

// The ink pixels of the region, nearest to the click first.
std::vector<Seed> inkSeeds(const DarknessWindow& window, const InkLevels& levels, Vec click, const Region& region)
{
    return seedsIn(window, levels.threshold, 1e300, click, region);
}

// The darkest pixel of the 3 x 3 around (x, y).
double darkestAround(const DarknessWindow& window, int x, int y)
{
    double darkest = 0;
    for (int j = std::max(y - 1, window.top); j <= std::min(y + 1, window.bottom - 1); ++j)
        for (int i = std::max(x - 1, window.left); i <= std::min(x + 1, window.right - 1); ++i)
            darkest = std::max(darkest, window.pixel(i, j));
    return darkest;
}

// Whether any pixel within `radius` of `centre` is ink.
bool inkWithin(const DarknessWindow& window, const InkLevels& levels, Vec centre, double radius)
{
    const int x0 = std::max(window.left, static_cast<int>(std::floor(centre.x - radius)));
    const int x1 = std::min(window.right - 1, static_cast<int>(std::floor(centre.x + radius)));
    const int y0 = std::max(window.top, static_cast<int>(std::floor(centre.y - radius)));
    const int y1 = std::min(window.bottom - 1, static_cast<int>(std::floor(centre.y + radius)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const Vec off = Vec{x + 0.5, y + 0.5} - centre;
            if (dot(off, off) <= radius * radius && window.pixel(x, y) > levels.threshold)
                return true;
        }
    return false;
}

bool atJunction(const Station& s) { return s.kind == StationKind::Crowded || s.kind == StationKind::Wide; }

// Directions of strokes already followed through a junction at the seed, so
// that a seed there starts the other stroke.
std::vector<Vec> followedThrough(const std::vector<Stroke>& strokes, Vec seed)
{
    std::vector<Vec> directions;
    for (const Stroke& stroke : strokes)
        for (const Station& s : stroke.stations)
            if (atJunction(s) && length(s.centre - seed) <= s.width / 2 + 2) {
                directions.push_back(s.direction);
                break;
            }
    return directions;
}

class StrokeSearch {
public:
    StrokeSearch(const DarknessWindow& window, const InkLevels& levels, Vec click, double aperture)
        : window(window), levels(levels), area{click, aperture, aperture + analysedBeyond},
          explained(window, explainedMargin), triedSeeds(window, 0)
    { }

    // Follows a stroke from each seed that no stroke accounts for yet.
    void follow(const std::vector<Seed>& seeds)
    {
        int tried = 0;
        for (const Seed& seed : seeds) {
            if (strokes.size() >= mostStrokes || tried >= mostSeeds)
                return;
            if (explained.at(seed.x, seed.y) || triedSeeds.at(seed.x, seed.y))
                continue;
            ++tried;
            const Vec at{seed.x + 0.5, seed.y + 0.5};
            std::optional<Stroke> stroke = trackFrom(at, levels, followedThrough(strokes, at));
            // A thin stroke that barely reaches the threshold of thicker
            // ink breaks into scraps there: it is followed as a faint one.
            if (stroke && stroke->width < leastThresholdedWidth)
                stroke = trackFaint(at, ownLevels(seed), followedThrough(strokes, at));
            triedSeeds.markDisc(at, triedRadius);
            if (stroke)
                add(std::move(*stroke));
        }
    }

    // A thin stroke whose blurred darkness stays below the threshold that
    // parts paper from thicker ink, such as a centre line beside a thick
    // circle, followed from seeds between the faint level and the threshold
    // clear of the strokes found, with a threshold halfway to its own darkness.
    void followFaint(const Region& region)
    {
        const std::vector<Seed> seeds = seedsIn(window, levels.faint, levels.threshold, area.click, region);
        if (seeds.empty())
            return;
        Explained flanks(window, explainedMargin + faintFlank);
        for (const Stroke& stroke : strokes)
            flanks.markStroke(stroke, region);
        int tried = 0;
        for (const Seed& seed : seeds) {
            if (strokes.size() >= mostStrokes || tried >= mostFaintSeeds)
                return;
            if (flanks.at(seed.x, seed.y))
                continue;
            ++tried;
            const Vec at{seed.x + 0.5, seed.y + 0.5};
            std::optional<Stroke> stroke = trackFaint(at, ownLevels(seed), {});
            flanks.markDisc(at, triedRadius);
            if (stroke) {
                flanks.markStroke(*stroke, region);
                add(std::move(*stroke));
            }
        }
    }

    // A threshold halfway to the darkness of the stroke at the seed.
    InkLevels ownLevels(const Seed& seed) const
    {
        InkLevels own = levels;
        own.ink = darkestAround(window, seed.x, seed.y);
        own.threshold = std::min(levels.threshold, (levels.paper + own.ink) / 2);
        return own;
    }

    // The stroke through `at` along its longest chord of ink, leaving out
    // the directions in `avoid`.
    std::optional<Stroke> trackFrom(Vec at, const InkLevels& own, const std::vector<Vec>& avoid)
    {
        const std::optional<Vec> direction = chordDirection(window, own, at, avoid);
        if (!direction)
            return std::nullopt;
        return trackStroke(window, own, at, *direction, area, [&](Vec p) { return explained.at(p); });
    }

    std::optional<Stroke> trackFaint(Vec at, const InkLevels& own, const std::vector<Vec>& avoid)
    {
        std::optional<Stroke> stroke = trackFrom(at, own, avoid);
        if (stroke)
            stroke->faint = true;
        return stroke;
    }

    void add(Stroke&& stroke)
    {
        explained.markStroke(stroke);
        strokes.push_back(std::move(stroke));
    }

    const DarknessWindow& window;
    const InkLevels& levels;
    const TrackArea area;
    Explained explained;
    // Around seeds that were tried: not seeded again, yet no stroke's ink,
    // so that a faint stroke there is still followed.
    Explained triedSeeds;
    std::vector<Stroke> strokes;
};

}  // namespace

std::vector<Ring> junctionRings(const std::vector<Stroke>& strokes, Vec click, double aperture)
{
    std::vector<Ring> rings;
    for (const Stroke& stroke : strokes) {
        const std::vector<Station>& stations = stroke.stations;
        for (std::size_t first = 0; first < stations.size();) {
            std::size_t last = first;
            while (last < stations.size() && atJunction(stations[last]))
                ++last;
            if (last == first) {
                ++first;
                continue;
            }
            bool near = false;
            for (std::size_t i = first; i < last; ++i)
                near = near || length(stations[i].centre - click) <= aperture + stroke.width + 3;
            const Vec centre = (stations[first].centre + stations[last - 1].centre) * 0.5;
            // Each stroke through a junction sees it: one ring around it is enough.
            const bool seen = std::any_of(rings.begin(), rings.end(),
                                          [&](const Ring& r) { return length(r.centre - centre) <= sameJunction; });
            if (near && !seen) {
                const double halfLength = length(stations[last - 1].centre - stations[first].centre) / 2;
                rings.push_back({centre, std::min(halfLength + stroke.width + ringBeyond, analysedBeyond)});
            }
            first = last;
        }
    }
    return rings;
}

std::vector<Stroke> strokesInReach(const DarknessWindow& window, const InkLevels& levels, Vec click, double aperture)
{
    // Every point a click can land on lies on the ink or within a pixel of
    // it: with no ink this near, the click stays, and nothing need be followed.
    if (!inkWithin(window, levels, click, aperture + nearInk))
        return {};
    StrokeSearch search(window, levels, click, aperture);
    // Seeds on a ring beyond the aperture first: there the strokes that
    // meet near the click have drawn apart.
    const double ring = aperture + ringBeyondAperture;
    search.follow(inkSeeds(window, levels, click, {click, ring - ringHalfWidth, ring + ringHalfWidth}));
    search.follow(inkSeeds(window, levels, click, {click, 0, aperture + 0.5}));
    // A stroke that meets one of these at a junction within reach may have
    // no ink of its own in the aperture, and its ink beside the junction is
    // not yet told from the other's: it is seeded on a ring around the
    // junction, where it runs clear.
    for (const Ring& ring : junctionRings(search.strokes, click, aperture))
        search.follow(
            inkSeeds(window, levels, click, {ring.centre, ring.radius - ringHalfWidth, ring.radius + ringHalfWidth}));
    search.followFaint({click, 0, ring + ringHalfWidth});
    return std::move(search.strokes);
}

}  // namespace raster::snap

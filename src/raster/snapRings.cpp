// The circles of small holes whose arcs the strokes that cross them cut
// apart: shared by the arcs' stations, or found on rays around a junction.
#include "raster/snapFeatures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "raster/snapFit.h"
#include "raster/snapSearch.h"
#include "raster/snapStations.h"

namespace raster::snap {

namespace {

constexpr double axisStep = 0.25;  // outward across a ring's edge
// Arcs cut apart by strokes that cross them share a circle when it fits all
// their clean stations, up to the junctions, this well (root mean square).
constexpr double sharedArcMisfit = 0.3;
constexpr double sharedArcBend = 0.5;  // of the misfit of a line through the same stations
// A circle too small for its arcs to be followed between the strokes that
// cross it is found on rays from the junction's middle, this far at most.
constexpr double smallestRing = 2;
constexpr double largestRing = 14;
constexpr int ringRays = 48;
constexpr int sparseRayStep = 6;
constexpr int leastSparseRidges = 2;
constexpr double rayStep = 0.5;
constexpr double bandBeyond = 1;  // a straight arm's ink, beyond half its width
constexpr std::size_t leastRingPoints = 10;
constexpr double ringOutlier = 1;  // ink the rays met this far off the first fit is other ink
constexpr int ringRefits = 3;
// The junction the rays start from lies this near the ring's centre, in radii:
// the crossing of the centre lines of a small hole.
constexpr double ringOffCentre = 0.5;
constexpr double ringMisfit = 0.3;  // root mean square, pixels
constexpr int leastRingOctants = 5;  // of eight around the circle's centre, with ink on them
constexpr double sameRing = 2;
const double halfFallSpread = std::sqrt(2 * std::numbers::ln2);  // of a Gaussian: its half fall over its spread

double rootMeanSquare(const CircleFit& circle, std::size_t points)
{
    return std::sqrt(circle.squares / static_cast<double>(points));
}

// The centreline of a straight arm and how far either side its ink reaches.
struct Band {
    LineFit line;
    double half = 0;
};

std::vector<Band> straightBands(const std::vector<Stroke>& strokes)
{
    std::vector<Band> bands;
    for (const Stroke& stroke : strokes)
        for (const std::vector<Vec>& arm : arms(stroke, junctionClearance(stroke)))
            if (const std::optional<Piece> piece = fitPiece(arm); piece && !piece->arc)
                bands.push_back({piece->line, stroke.width / 2 + bandBeyond});
    return bands;
}

bool inBand(const std::vector<Band>& bands, Vec p)
{
    return std::any_of(bands.begin(), bands.end(),
                       [&](const Band& b) { return std::abs(cross(p - b.line.point, b.line.direction)) <= b.half; });
}

// The centreline of the first ink beyond the straight arms' bands that a ray
// from `from` runs off: the centroid of the upper half of the last rise
// before the darkness falls below the threshold, measured from the valley
// before it, as a small ring's blur merges with the ink inside it. Nothing
// when the rise peaks on a straight arm's band or the ray runs off no ink.
std::optional<Vec> rayRidge(const DarknessWindow& window, double threshold, const std::vector<Band>& bands, Vec from,
                            Vec direction)
{
    std::vector<double> darkness;
    std::vector<char> banded;
    bool inked = false;
    for (int k = 0; k * rayStep <= largestRing + 2 * rayStep; ++k) {
        const Vec p = from + direction * (k * rayStep);
        darkness.push_back(window.at(p));
        banded.push_back(inBand(bands, p));
        if (inked && darkness.back() <= threshold)
            break;
        inked = inked || (darkness.back() > threshold && !banded.back());
    }
    const std::size_t fall = darkness.size() - 1;
    if (!inked || darkness[fall] > threshold)
        return std::nullopt;
    std::size_t valley = fall;
    while (valley > 0 && darkness[valley - 1] >= darkness[valley])
        --valley;
    while (valley > 0 && darkness[valley - 1] <= darkness[valley])
        --valley;
    const auto peak = std::max_element(darkness.begin() + static_cast<std::ptrdiff_t>(valley), darkness.end());
    if (banded[static_cast<std::size_t>(peak - darkness.begin())])
        return std::nullopt;
    const double base = std::max({threshold, darkness[valley], (*peak + darkness[valley]) / 2});
    double weight = 0;
    double moment = 0;
    for (std::size_t k = valley; k <= fall; ++k) {
        const double above = std::max(darkness[k] - base, 0.0);
        weight += above;
        moment += above * static_cast<double>(k) * rayStep;
    }
    if (!(weight > 0))
        return std::nullopt;
    return from + direction * (moment / weight);
}

// How many eighths of the turn around `centre` hold points.
int octantsHeld(const std::vector<Vec>& points, Vec centre)
{
    std::array<bool, 8> held{};
    for (const Vec p : points) {
        const double turn = std::atan2(p.y - centre.y, p.x - centre.x) / (2 * std::numbers::pi) + 0.5;
        held[static_cast<std::size_t>(std::clamp(static_cast<int>(turn * 8), 0, 7))] = true;
    }
    return static_cast<int>(std::count(held.begin(), held.end(), true));
}

// How far out from the points on the ring its darkness falls halfway to the
// paper: the ring's blurred half width. The median, as ink beside the ring,
// such as a line's that crosses it, holds the darkness up beyond some points.
double halfFall(const DarknessWindow& window, double paper, const CircleFit& circle, const std::vector<Vec>& onRing)
{
    std::vector<double> falls;
    for (const Vec p : onRing) {
        const Vec outward = normalised(p - circle.centre);
        const double half = (window.at(p) + paper) / 2;
        double u = 0;
        while (u < largestRing && window.at(p + outward * (u + axisStep)) > half)
            u += axisStep;
        falls.push_back(u + axisStep / 2);
    }
    std::nth_element(falls.begin(), falls.begin() + static_cast<std::ptrdiff_t>(falls.size() / 2), falls.end());
    return falls[falls.size() / 2];
}

// The blur spreads a ring's darkness over a longer circle outside it than
// inside, drawing its ridge and its centres in by the blur's variance over
// twice the radius: the circle through them is widened by as much.
void widenByBlur(CircleFit& circle, const DarknessWindow& window, double paper, const std::vector<Vec>& onRing)
{
    const double spread = halfFall(window, paper, circle, onRing) / halfFallSpread;
    circle.radius += spread * spread / (2 * circle.radius);
}

// A small circle around `middle`, from the ink the rays meet beyond the straight arms.
std::optional<CircleFit> ringAround(const DarknessWindow& window, const InkLevels& levels, const std::vector<Band>& bands,
                                    Vec middle)
{
    const double threshold = levels.threshold;
    std::vector<Vec> points;
    auto cast = [&](int i) {
        const double angle = 2 * std::numbers::pi * i / ringRays;
        if (const std::optional<Vec> p = rayRidge(window, threshold, bands, middle, {std::cos(angle), std::sin(angle)}))
            points.push_back(*p);
    };
    // A few rays round the turn first: around most junctions they meet no ring.
    for (int i = 0; i < ringRays; i += sparseRayStep)
        cast(i);
    if (static_cast<int>(points.size()) < leastSparseRidges)
        return std::nullopt;
    for (int i = 0; i < ringRays; ++i)
        if (i % sparseRayStep != 0)
            cast(i);
    const std::optional<CircleFit> first = fitCircle(points);
    if (points.size() < leastRingPoints || !first)
        return std::nullopt;
    // Ink beyond the ring, such as the ends of the arms, draws the first fit
    // aside: the points near it give a better one, whose near points are
    // taken again.
    std::optional<CircleFit> circle = first;
    std::vector<Vec> kept;
    for (int round = 0; round < ringRefits && circle; ++round) {
        kept.clear();
        for (const Vec p : points)
            if (std::abs(length(p - circle->centre) - circle->radius) <= ringOutlier)
                kept.push_back(p);
        circle = fitCircle(kept);
    }
    if (kept.size() < leastRingPoints || !circle || rootMeanSquare(*circle, kept.size()) > ringMisfit ||
        circle->radius < smallestRing || circle->radius > largestRing ||
        length(middle - circle->centre) >= ringOffCentre * circle->radius ||
        octantsHeld(kept, circle->centre) < leastRingOctants)
        return std::nullopt;
    widenByBlur(*circle, window, levels.paper, kept);
    return circle;
}

}  // namespace

std::vector<CircleFit> smallCircles(const std::vector<Stroke>& strokes, const DarknessWindow& window,
                                    const InkLevels& levels, Vec click, double aperture,
                                    const std::vector<CircleFit>& known)
{
    const std::vector<Band> bands = straightBands(strokes);
    std::vector<CircleFit> circles;
    auto seen = [&](const std::vector<CircleFit>& among, const CircleFit& circle) {
        return std::any_of(among.begin(), among.end(),
                           [&](const CircleFit& c) { return length(c.centre - circle.centre) <= sameRing; });
    };
    for (const Ring& junction : junctionRings(strokes, click, aperture))
        if (const std::optional<CircleFit> circle = ringAround(window, levels, bands, junction.centre))
            if (!seen(circles, *circle) && !seen(known, *circle))
                circles.push_back(*circle);
    return circles;
}

SharedCircles sharedCircles(const std::vector<Stroke>& strokes, const DarknessWindow& window)
{
    SharedCircles shared{{}, std::vector<std::optional<std::size_t>>(strokes.size())};
    std::vector<std::vector<Vec>> points(strokes.size());
    for (std::size_t i = 0; i < strokes.size(); ++i)
        if (strokes[i].startStop == StrokeStop::Junction && strokes[i].endStop == StrokeStop::Junction)
            for (const std::vector<Vec>& run : arms(strokes[i], 0, 1))
                points[i].insert(points[i].end(), run.begin(), run.end());
    // A circle that fits the points well, and much better than a line:
    // strokes on one line are no arcs.
    auto fits = [](const std::vector<Vec>& on) {
        const std::optional<CircleFit> circle = fitCircle(on);
        const std::optional<LineFit> line = fitLine(on);
        return circle && line && rootMeanSquare(*circle, on.size()) <= sharedArcMisfit &&
                       rootMeanSquare(*circle, on.size()) < sharedArcBend * misfit(*line)
                   ? circle
                   : std::nullopt;
    };
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        if (points[i].empty() || shared.of[i])
            continue;
        std::vector<Vec> together = points[i];
        std::vector<std::size_t> members{i};
        std::optional<CircleFit> circle;
        for (std::size_t j = i + 1; j < strokes.size(); ++j) {
            if (points[j].empty() || shared.of[j])
                continue;
            std::vector<Vec> more = together;
            more.insert(more.end(), points[j].begin(), points[j].end());
            if (const std::optional<CircleFit> fitted = fits(more)) {
                together = std::move(more);
                members.push_back(j);
                circle = fitted;
            }
        }
        if (!circle)
            continue;
        for (const std::size_t m : members)
            shared.of[m] = shared.circles.size();
        widenByBlur(*circle, window, strokes[i].levels.paper, together);
        shared.circles.push_back(*circle);
    }
    return shared;
}

}  // namespace raster::snap

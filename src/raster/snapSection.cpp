#include "raster/snapSection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace raster::snap {

namespace {

constexpr double sampleStep = 0.5;
constexpr int mostHalfSamples = static_cast<int>(longestSpan / sampleStep);
constexpr double flank = 1.5;  // the blurred edge beyond the thresholded run
constexpr double cutShare = 0.5;

// Darkness sampled along the normal every half pixel, centred on the
// station. Beyond the picture nothing is drawn: paper. A sample is read
// only when asked for: most cross-sections need only those near the stroke.
class Profile {
public:
    Profile(const DarknessWindow& window, Vec at, Vec normal, double span, double paper)
        : window(window), at(at), normal(normal), paper(paper),
          half(std::clamp(static_cast<int>(std::ceil(span / sampleStep)), 1, mostHalfSamples))
    { }

    int size() const { return 2 * half + 1; }
    int middle() const { return half; }
    double offset(int k) const { return (k - half) * sampleStep; }
    bool inPicture(int k) const { return window.inPicture(at + normal * offset(k)); }
    // The last sample at or before `offset`.
    int sampleBelow(double offset) const { return static_cast<int>(std::floor(offset / sampleStep)) + half; }

    double value(int k)
    {
        const auto i = static_cast<std::size_t>(k);
        if (!read[i]) {
            const Vec p = at + normal * offset(k);
            values[i] = window.inPicture(p) ? window.at(p) : paper;
            read[i] = true;
        }
        return values[i];
    }

private:
    const DarknessWindow& window;
    const Vec at;
    const Vec normal;
    const double paper;
    const int half;
    std::array<double, 2 * mostHalfSamples + 1> values;  // each written before it is read
    std::array<bool, 2 * mostHalfSamples + 1> read{};
};

// A run of samples above the threshold.
struct Run {
    double from = 0;
    double to = 0;
    bool open = false;  // reaches the end of the profile
    int first = 0;
    int last = 0;
};

// Where the profile crosses the threshold between two samples.
double crossing(Profile& profile, int before, double threshold)
{
    const double a = profile.value(before);
    const double b = profile.value(before + 1);
    return profile.offset(before) + sampleStep * (threshold - a) / (b - a);
}

// The run through sample k, which is above the threshold.
Run runThrough(Profile& profile, int k, double threshold)
{
    Run run{0, 0, false, k, k};
    while (run.first > 0 && profile.value(run.first - 1) > threshold)
        --run.first;
    while (run.last + 1 < profile.size() && profile.value(run.last + 1) > threshold)
        ++run.last;
    run.open = run.first == 0 || run.last + 1 == profile.size();
    run.from = run.first == 0 ? profile.offset(0) : crossing(profile, run.first - 1, threshold);
    run.to = run.last + 1 == profile.size() ? profile.offset(run.last) : crossing(profile, run.last, threshold);
    return run;
}

double distanceFromZero(const Run& run) { return run.from > 0 ? run.from : (run.to < 0 ? -run.to : 0); }

// The first sample above the threshold from `k` on, a step at a time, no
// farther than `limit` samples away; nothing when there is none.
std::optional<int> firstAbove(Profile& profile, int k, int step, int limit, double threshold)
{
    for (int moved = 0; moved <= limit && k >= 0 && k < profile.size(); ++moved, k += step)
        if (profile.value(k) > threshold)
            return k;
    return std::nullopt;
}

// The run whose ink lies nearest to the station, its near edge no farther
// than `reach`; of two as near, the one before.
std::optional<Run> nearestRun(Profile& profile, double reach, double threshold)
{
    // A run starts or ends between two samples: one whose first sample lies
    // more than a step beyond the reach is beyond it.
    const int limit = static_cast<int>(std::ceil(reach / sampleStep)) + 1;
    const int middle = profile.middle();
    if (profile.value(middle) > threshold)
        return runThrough(profile, middle, threshold);
    std::optional<Run> nearest;
    if (const std::optional<int> before = firstAbove(profile, middle - 1, -1, limit, threshold))
        nearest = runThrough(profile, *before, threshold);
    if (const std::optional<int> after = firstAbove(profile, middle + 1, 1, limit, threshold)) {
        const Run run = runThrough(profile, *after, threshold);
        if (!nearest || distanceFromZero(run) < distanceFromZero(*nearest))
            nearest = run;
    }
    if (!nearest || distanceFromZero(*nearest) > reach)
        return std::nullopt;
    return nearest;
}

// Other ink within the crowding gap of the run, on either side.
bool crowdedBeside(Profile& profile, const Run& run, double threshold)
{
    const int limit = static_cast<int>(std::ceil(crowdingGap / sampleStep)) + 1;
    if (const std::optional<int> before = firstAbove(profile, run.first - 1, -1, limit, threshold))
        if (run.from - crossing(profile, *before, threshold) < crowdingGap)
            return true;
    if (const std::optional<int> after = firstAbove(profile, run.last + 1, 1, limit, threshold))
        if (crossing(profile, *after - 1, threshold) - run.to < crowdingGap)
            return true;
    return false;
}

// The picture's edge cuts the run while it is still at least half as dark
// as it gets: the stroke goes on beyond the edge. The blurred flank of a
// stroke beside the edge has faded before it.
bool cutByEdge(Profile& profile, const Run& run)
{
    double darkest = 0;
    for (int k = run.first; k <= run.last; ++k)
        darkest = std::max(darkest, profile.value(k));
    const bool before = run.first > 0 && !profile.inPicture(run.first - 1);
    const bool after = run.last + 1 < profile.size() && !profile.inPicture(run.last + 1);
    return (before && profile.value(run.first) >= cutShare * darkest) ||
           (after && profile.value(run.last) >= cutShare * darkest);
}

// Centroid of the darkness above the paper over [middle - half, middle + half];
// the samples at the ends count by the part of them inside, so the centroid
// moves smoothly with the window.
double centroid(Profile& profile, double paper, double middle, double half)
{
    double weight = 0;
    double moment = 0;
    const int first = std::max(0, profile.sampleBelow(middle - half - sampleStep));
    const int last = std::min(profile.size() - 1, profile.sampleBelow(middle + half + sampleStep) + 1);
    for (int k = first; k <= last; ++k) {
        const double offset = profile.offset(k);
        const double inside = std::clamp((half + sampleStep / 2 - std::abs(offset - middle)) / sampleStep, 0.0, 1.0);
        const double value = (profile.value(k) - paper) * inside;
        weight += value;
        moment += value * offset;
    }
    return weight > 0 ? moment / weight : middle;
}

}  // namespace

Section crossSection(const DarknessWindow& window, const InkLevels& levels, Vec at, Vec normal, double reach,
                     double span)
{
    Profile profile(window, at, normal, span, levels.paper);
    const std::optional<Run> nearest = nearestRun(profile, reach, levels.threshold);
    if (!nearest)
        return {};
    Section section;
    section.ink = true;
    section.width = nearest->to - nearest->from;
    section.crowded = nearest->open || crowdedBeside(profile, *nearest, levels.threshold);
    section.cut = cutByEdge(profile, *nearest);
    const double half = section.width / 2 + flank;
    double middle = (nearest->from + nearest->to) / 2;
    for (int round = 0; round < 2; ++round)
        middle = centroid(profile, levels.paper, middle, half);
    section.offset = middle;
    return section;
}

}  // namespace raster::snap

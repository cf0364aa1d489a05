#include "image/snapSection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace image::snap {

namespace {

constexpr double sampleStep = 0.5;
constexpr int mostHalfSamples = static_cast<int>(longestSpan / sampleStep);
constexpr double flank = 1.5;  // the blurred edge beyond the thresholded run
constexpr double cutShare = 0.5;

// Darkness sampled along the normal every half pixel, centred on the
// station. Beyond the picture nothing is drawn: paper.
class Profile {
public:
    Profile(const DarknessWindow& window, Vec at, Vec normal, double span, double paper)
        : half(std::clamp(static_cast<int>(std::ceil(span / sampleStep)), 1, mostHalfSamples))
    {
        for (int k = 0; k < size(); ++k) {
            const Vec p = at + normal * offset(k);
            const bool in = window.inPicture(p);
            values[static_cast<std::size_t>(k)] = in ? window.at(p) : paper;
            inside[static_cast<std::size_t>(k)] = in;
        }
    }

    int size() const { return 2 * half + 1; }
    double offset(int k) const { return (k - half) * sampleStep; }
    double value(int k) const { return values[static_cast<std::size_t>(k)]; }
    bool inPicture(int k) const { return inside[static_cast<std::size_t>(k)]; }

private:
    int half;
    std::array<double, 2 * mostHalfSamples + 1> values{};
    std::array<bool, 2 * mostHalfSamples + 1> inside{};
};

struct Run {
    double from = 0;
    double to = 0;
    bool open = false;  // reaches the end of the profile
    int first = 0;  // the samples above the threshold
    int last = 0;
};

// Where the profile crosses the threshold between two samples.
double crossing(const Profile& profile, int before, double threshold)
{
    const double a = profile.value(before);
    const double b = profile.value(before + 1);
    return profile.offset(before) + sampleStep * (threshold - a) / (b - a);
}

std::vector<Run> runsAbove(const Profile& profile, double threshold)
{
    std::vector<Run> runs;
    bool inside = false;
    for (int k = 0; k < profile.size(); ++k) {
        const bool above = profile.value(k) > threshold;
        if (above && !inside)
            runs.push_back({k == 0 ? profile.offset(0) : crossing(profile, k - 1, threshold), 0, k == 0, k, k});
        if (!above && inside)
            runs.back().to = crossing(profile, k - 1, threshold);
        if (above)
            runs.back().last = k;
        inside = above;
    }
    if (inside) {
        runs.back().to = profile.offset(profile.size() - 1);
        runs.back().open = true;
    }
    return runs;
}

// The picture's edge cuts the run while it is still at least half as dark
// as it gets: the stroke goes on beyond the edge. The blurred flank of a
// stroke beside the edge has faded before it.
bool cutByEdge(const Profile& profile, const Run& run)
{
    double darkest = 0;
    for (int k = run.first; k <= run.last; ++k)
        darkest = std::max(darkest, profile.value(k));
    const bool before = run.first > 0 && !profile.inPicture(run.first - 1);
    const bool after = run.last + 1 < profile.size() && !profile.inPicture(run.last + 1);
    return (before && profile.value(run.first) >= cutShare * darkest) ||
           (after && profile.value(run.last) >= cutShare * darkest);
}

double distanceFromZero(const Run& run) { return run.from > 0 ? run.from : (run.to < 0 ? -run.to : 0); }

// Centroid of the darkness above the paper over [middle - half, middle + half];
// the samples at the ends count by the part of them inside, so the centroid
// moves smoothly with the window.
double centroid(const Profile& profile, double paper, double middle, double half)
{
    double weight = 0;
    double moment = 0;
    for (int k = 0; k < profile.size(); ++k) {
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
    const Profile profile(window, at, normal, span, levels.paper);
    const std::vector<Run> runs = runsAbove(profile, levels.threshold);
    const auto nearest = std::min_element(
        runs.begin(), runs.end(), [](const Run& a, const Run& b) { return distanceFromZero(a) < distanceFromZero(b); });
    if (nearest == runs.end() || distanceFromZero(*nearest) > reach)
        return {};
    Section section;
    section.ink = true;
    section.width = nearest->to - nearest->from;
    section.crowded = nearest->open;
    section.cut = cutByEdge(profile, *nearest);
    for (const Run& other : runs)
        if (&other != &*nearest && (other.from - nearest->to < crowdingGap && nearest->from - other.to < crowdingGap))
            section.crowded = true;
    const double half = section.width / 2 + flank;
    double middle = (nearest->from + nearest->to) / 2;
    for (int round = 0; round < 2; ++round)
        middle = centroid(profile, levels.paper, middle, half);
    section.offset = middle;
    return section;
}

}  // namespace image::snap

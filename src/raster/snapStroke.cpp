#include "raster/snapStroke.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "raster/snapFit.h"
#include "raster/snapSection.h"

namespace raster::snap {

namespace {

constexpr double stepLength = 1;
constexpr double chordStep = 1;
constexpr int probeSteps = 5;
constexpr double probeReach = 4;
constexpr int bridgedMisses = 2;  // a faint spot of a stroke is not its end
constexpr double steadyRatio = 1.1;  // only runs of about the stroke's width steer
constexpr double steadyMargin = 0.3;
constexpr std::size_t headingPoints = 5;
constexpr std::size_t trailPoints = 12;
constexpr std::size_t trailSkipped = 3;
constexpr double largestResumeTurn = 8 * std::numbers::pi / 180;
constexpr int leastCleanStations = 3;
// Beyond the aperture a side needs no more clean stations than the fits of
// a foot, an end or an arm use.
constexpr int enoughCleanBeyond = 20;
constexpr double leastLengthToWidth = 2;  // shorter, it is a blot or the cross of a junction
constexpr double narrowerRatio = 0.85;
// Longer than a stroke runs through the band of another where they cross.
constexpr int knownStations = 12;

Vec headingThrough(const std::vector<Vec>& recent, Vec heading)
{
    if (recent.size() < 3)
        return heading;
    const std::optional<LineFit> line = fitLine(recent);
    if (!line)
        return heading;
    return dot(line->direction, heading) < 0 ? line->direction * -1 : line->direction;
}

struct Side {
    std::vector<Station> stations;
    StrokeStop stop = StrokeStop::Reach;
};

// Steps from a start station along a heading until the ink ends, the picture
// ends or the analysed disc ends. Clean stations steer, and where the stroke
// bends the heading turns with it. Crowded and merged ones are a junction,
// crossed on the line the stroke had; beyond it the stroke goes on only if
// clean stations resume on that line, else it ended in the junction. A side
// that runs onto a stroke followed before ends where it met it.
class SideTracker {
public:
    SideTracker(const DarknessWindow& window, const InkLevels& levels, const Station& start, Vec heading, double width,
                const TrackArea& area, const KnownInk& known)
        : window(window), levels(levels), area(area), known(known), width(width), position(start.centre),
          heading(heading), recent{start.centre}, lastInkClean(start.kind == StationKind::Clean)
    { }

    Side run()
    {
        for (double travelled = stepLength; step(travelled); travelled += stepLength) { }
        while (!side.stations.empty() && side.stations.back().kind == StationKind::Missing)
            side.stations.pop_back();
        return side;
    }

private:
    struct Entry {
        Vec point;
        Vec heading;
        std::size_t resumedFrom = 0;  // the first clean station after the junction
        int resumed = 0;
    };

    bool stop(StrokeStop reason)
    {
        side.stop = reason;
        if (entry && entry->resumed > 0)
            side.stations.resize(entry->resumedFrom);
        return false;
    }

    bool step(double travelled)
    {
        const Vec predicted = position + heading * stepLength;
        if (!window.inPicture(predicted))
            return stop(StrokeStop::Edge);
        if (length(predicted - area.click) > area.reach || travelled > 2 * area.reach)
            return stop(StrokeStop::Reach);
        const Vec normal = perpendicular(heading);
        Section section = crossSection(window, levels, predicted, normal, captureReach(width), profileSpan(width));
        StationKind kind = kindOf(section, width);
        // A centre that jumps aside is other ink.
        if (!section.ink || (kind != StationKind::Wide && std::abs(section.offset) > jumpLimit(width)))
            return miss(predicted);
        // Where the picture's edge cuts the stroke aslant, its centre is unknown.
        if (section.cut)
            return stop(StrokeStop::Edge);
        misses = 0;
        Vec centre = predicted + normal * section.offset;
        if (!steady(section) && !entry)
            if (const std::optional<Bend> bent = bendAt(centre)) {
                centre = bent->centre;
                section = bent->section;
                kind = StationKind::Clean;
                turn(bent->heading);
            }
        if (kind != StationKind::Clean)
            return junction(centre, predicted, section.width, kind);
        if (entry)
            return resume(centre, section.width);
        lastInkClean = true;
        if (ranOntoKnown(centre))
            return stop(StrokeStop::Junction);
        if (leavingAperture(centre) && ++cleanBeyond >= enoughCleanBeyond)
            return stop(StrokeStop::Reach);
        trail.push_back(centre);
        if (trail.size() > trailPoints)
            trail.erase(trail.begin());
        if (steady(section))
            steer(centre);
        side.stations.push_back({centre, heading, section.width, kind});
        position = centre;
        return true;
    }

    bool steady(const Section& section) const { return section.width <= steadyRatio * width + steadyMargin; }

    // Clean cross-sections on a stroke followed before, one after another:
    // this side has run onto that stroke and ends where it met it.
    bool ranOntoKnown(Vec centre)
    {
        if (!known(centre)) {
            knownRun = 0;
            return false;
        }
        if (knownRun++ == 0)
            knownFrom = side.stations.size();
        if (knownRun < knownStations)
            return false;
        side.stations.resize(knownFrom);
        return true;
    }

    struct Bend {
        Vec centre;
        Vec heading;
        Section section;
    };

    // Where the stroke bends, the heading lags and its cross-section, cut
    // aslant, looks wider than the stroke: cut square to the way the centres
    // went, it is the stroke's own again.
    std::optional<Bend> bendAt(Vec centre) const
    {
        const Vec along = normalised(centre - position);
        const Vec normal = perpendicular(along);
        const Section section = crossSection(window, levels, centre, normal, captureReach(width), profileSpan(width));
        if (!section.ink || !steady(section) || kindOf(section, width) != StationKind::Clean ||
            std::abs(section.offset) > jumpLimit(width))
            return std::nullopt;
        // Bending onto a stroke followed before is meeting it in a junction.
        const Vec bentCentre = centre + normal * section.offset;
        if (known(bentCentre))
            return std::nullopt;
        return Bend{bentCentre, along, section};
    }

    // The centres before a bend tell nothing of the heading after it.
    void turn(Vec along)
    {
        heading = along;
        recent = {position};
        trail.clear();
    }

    // Beyond the aperture and going away from the click: a side that comes
    // towards it from afar still has the stroke's part near the click ahead.
    bool leavingAperture(Vec centre) const
    {
        return length(centre - area.click) > area.aperture + 1 && dot(centre - area.click, heading) > 0;
    }

    bool miss(Vec predicted)
    {
        side.stations.push_back({predicted, heading, 0, StationKind::Missing});
        position = predicted;
        if (++misses <= bridgedMisses)
            return true;
        return stop(lastInkClean && !entry ? StrokeStop::Ends : StrokeStop::Junction);
    }

    bool junction(Vec centre, Vec predicted, double sectionWidth, StationKind kind)
    {
        if (!entry)
            enterJunction();
        cleanBeyond = 0;
        entry->resumed = 0;
        lastInkClean = false;
        side.stations.push_back({centre, heading, sectionWidth, kind});
        position = kind == StationKind::Wide ? predicted : centre;
        return true;
    }

    bool resume(Vec centre, double sectionWidth)
    {
        if (std::abs(cross(centre - entry->point, entry->heading)) > jumpLimit(width))
            return stop(StrokeStop::Junction);
        if (entry->resumed++ == 0)
            entry->resumedFrom = side.stations.size();
        side.stations.push_back({centre, heading, sectionWidth, StationKind::Clean});
        position = centre;
        if (entry->resumed >= static_cast<int>(headingPoints)) {
            recent.clear();
            for (std::size_t i = entry->resumedFrom; i < side.stations.size(); ++i)
                recent.push_back(side.stations[i].centre);
            // Other ink that crosses the line on a slant is not the stroke going on.
            const std::optional<LineFit> line = fitLine(recent);
            if (!line || std::abs(cross(line->direction, entry->heading)) > std::sin(largestResumeTurn))
                return stop(StrokeStop::Junction);
            entry.reset();
            lastInkClean = true;
        }
        return true;
    }

    // The stroke crosses the junction on the line of its clean stations
    // before it, leaving out the last few that the other ink may have drawn aside.
    void enterJunction()
    {
        entry = Entry{position, heading};
        if (trail.size() < trailPoints / 2)
            return;
        const std::optional<LineFit> line =
            fitLine(std::vector<Vec>(trail.begin(), trail.end() - static_cast<std::ptrdiff_t>(trailSkipped)));
        if (!line)
            return;
        heading = dot(line->direction, heading) < 0 ? line->direction * -1 : line->direction;
        position = line->point + heading * dot(position - line->point, heading);
        entry = Entry{position, heading};
    }

    void steer(Vec centre)
    {
        recent.push_back(centre);
        if (recent.size() > headingPoints)
            recent.erase(recent.begin());
        heading = headingThrough(recent, heading);
    }

    const DarknessWindow& window;
    const InkLevels& levels;
    const TrackArea& area;
    const KnownInk& known;
    const double width;
    Side side;
    Vec position;
    Vec heading;
    std::vector<Vec> recent;
    std::vector<Vec> trail;  // the last clean centres
    int misses = 0;
    int cleanBeyond = 0;  // clean stations beyond the aperture since the last junction
    int knownRun = 0;  // clean stations on known ink in a row
    std::size_t knownFrom = 0;  // the first of them
    bool lastInkClean = true;
    std::optional<Entry> entry;  // of the junction being crossed
};

// A short straight probe through the seed: the stroke's direction and its
// typical width, the lower third of the widths so that a junction near the
// seed does not count.
std::optional<std::pair<Vec, double>> probe(const DarknessWindow& window, const InkLevels& levels, Vec seed,
                                            Vec direction)
{
    std::vector<Vec> centres;
    std::vector<double> widths;
    const Vec normal = perpendicular(direction);
    for (int k = -probeSteps; k <= probeSteps; ++k) {
        const Vec at = seed + direction * (k * stepLength);
        const Section section = crossSection(window, levels, at, normal, probeReach, longestSpan);
        if (!section.ink)
            continue;
        centres.push_back(at + normal * section.offset);
        widths.push_back(section.width);
    }
    const std::optional<LineFit> line = fitLine(centres);
    if (centres.size() < 3 || !line)
        return std::nullopt;
    std::sort(widths.begin(), widths.end());
    const Vec along = dot(line->direction, direction) < 0 ? line->direction * -1 : line->direction;
    return std::pair{along, widths[widths.size() / 3]};
}

double inkRun(const DarknessWindow& window, double threshold, Vec seed, Vec direction, double longest)
{
    double travelled = 0;
    while (travelled < longest && window.at(seed + direction * (travelled + chordStep)) > threshold)
        travelled += chordStep;
    return travelled;
}

double inkLength(const Stroke& stroke)
{
    double longest = 0;
    for (const Station& s : stroke.stations)
        if (s.kind != StationKind::Missing)
            longest = std::max(longest, length(s.centre - stroke.stations.front().centre));
    return longest;
}

// Most clean stations lie on ink that `known` already accounts for.
bool mostlyKnown(const std::vector<Station>& stations, const KnownInk& known)
{
    int clean = 0;
    int seen = 0;
    for (const Station& s : stations)
        if (s.kind == StationKind::Clean) {
            ++clean;
            seen += known(s.centre) ? 1 : 0;
        }
    return 2 * seen > clean;
}

// Follows the stroke both ways from `start`; nothing when the clean stations
// are too few, the ink too short for a stroke of this width, or the stroke
// one followed before.
std::optional<Stroke> trackFrom(const Station& start, double width, const DarknessWindow& window,
                                const InkLevels& levels, const TrackArea& area, const KnownInk& known)
{
    const Side forward = SideTracker(window, levels, start, start.direction, width, area, known).run();
    const Side backward = SideTracker(window, levels, start, start.direction * -1, width, area, known).run();
    Stroke stroke;
    stroke.width = width;
    stroke.levels = levels;
    stroke.startStop = backward.stop;
    stroke.endStop = forward.stop;
    for (auto station = backward.stations.rbegin(); station != backward.stations.rend(); ++station) {
        stroke.stations.push_back(*station);
        stroke.stations.back().direction = station->direction * -1;
    }
    stroke.stations.push_back(start);
    stroke.stations.insert(stroke.stations.end(), forward.stations.begin(), forward.stations.end());
    const auto clean = std::count_if(stroke.stations.begin(), stroke.stations.end(),
                                     [](const Station& s) { return s.kind == StationKind::Clean; });
    if (clean < leastCleanStations || inkLength(stroke) < leastLengthToWidth * width ||
        mostlyKnown(stroke.stations, known))
        return std::nullopt;
    return stroke;
}

// The clean station in the middle of the stroke's clean stations, with
// their median width.
std::optional<Station> typicalStation(const Stroke& stroke)
{
    std::vector<const Station*> clean;
    for (const Station& s : stroke.stations)
        if (s.kind == StationKind::Clean)
            clean.push_back(&s);
    if (clean.size() < 2 * leastCleanStations)
        return std::nullopt;
    std::vector<double> widths;
    for (const Station* s : clean)
        widths.push_back(s->width);
    std::nth_element(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2), widths.end());
    Station middle = *clean[clean.size() / 2];
    middle.width = widths[widths.size() / 2];
    return middle;
}

}  // namespace

std::optional<Stroke> trackStroke(const DarknessWindow& window, const InkLevels& levels, Vec seed, Vec direction,
                                  const TrackArea& area, const KnownInk& known)
{
    const auto probed = probe(window, levels, seed, direction);
    if (!probed)
        return std::nullopt;
    const auto [along, width] = *probed;
    const Vec normal = perpendicular(along);
    const Section section = crossSection(window, levels, seed, normal, captureReach(width), profileSpan(width));
    if (!section.ink)
        return std::nullopt;
    const Station start{seed + normal * section.offset, along, section.width, kindOf(section, width)};
    std::optional<Stroke> stroke = trackFrom(start, width, window, levels, area, known);
    // A seed in a junction, or one whose chord was a little off a tight
    // curve, sees the stroke wider than it is: again from the middle clean
    // station, with the width of the clean stations.
    if (const std::optional<Station> middle = stroke ? typicalStation(*stroke) : std::nullopt)
        if (start.kind != StationKind::Clean || middle->width < narrowerRatio * width)
            stroke = trackFrom(*middle, middle->width, window, levels, area, known);
    return stroke;
}

std::optional<Vec> chordDirection(const DarknessWindow& window, const InkLevels& levels, Vec seed,
                                  const std::vector<Vec>& avoid)
{
    constexpr int directions = 36;
    constexpr double longest = 30;
    const double avoidSine = std::sin(12 * std::numbers::pi / 180);
    std::array<double, directions> chords{};
    chords.fill(-1);
    for (int i = 0; i < directions; ++i) {
        const double angle = i * std::numbers::pi / directions;
        const Vec d{std::cos(angle), std::sin(angle)};
        if (std::any_of(avoid.begin(), avoid.end(), [&](Vec a) { return std::abs(cross(d, a)) < avoidSine; }))
            continue;
        chords[static_cast<std::size_t>(i)] = inkRun(window, levels.threshold, seed, d, longest) +
                                              inkRun(window, levels.threshold, seed, d * -1, longest);
    }
    const auto best = std::max_element(chords.begin(), chords.end());
    if (*best <= 0)
        return std::nullopt;
    // A thick stroke fills a fan of directions to the limit: take its middle.
    const int peak = static_cast<int>(best - chords.begin());
    auto full = [&](int i) {
        return chords[static_cast<std::size_t>((i + directions) % directions)] >= *best - chordStep;
    };
    int low = peak;
    int high = peak;
    while (high - low < directions - 1 && full(low - 1))
        --low;
    while (high - low < directions - 1 && full(high + 1))
        ++high;
    const double angle = (low + high) / 2.0 * std::numbers::pi / directions;
    return Vec{std::cos(angle), std::sin(angle)};
}

}  // namespace raster::snap

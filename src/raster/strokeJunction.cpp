#include "raster/strokeJunction.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "raster/snapFit.h"

namespace raster {

namespace {

using namespace snap;

constexpr double pi = std::numbers::pi;

// The other strokes at a junction: read on circles this finely, matched
// between the circles within this turn, and crossing this stroke at no less
// than this angle.
constexpr double armStep = 0.5;
constexpr double armTurn = 0.6;
constexpr int armCircles = 6;
constexpr double leastArmAngle = 0.5;
// The other stroke at a corner carries between this share of the followed
// stroke's ink and its inverse: beyond, the stroke goes on at another width.
constexpr double cornerInkShare = 0.6;
// Fewer centres than this give no line or arc to go on along.
constexpr std::size_t fewestCourseCentres = 10;

// A stroke's ink crossing a circle about a junction.
struct Arm {
    double angle = 0;  // its direction from the circle's centre
    double ink = 0;  // the darkness summed across it
};

double turnBetween(double a, double b) { return std::abs(std::remainder(a - b, 2 * pi)); }

// The widest circle about `centre` that lies within the square the
// darkness was read from, or beyond it only where the picture ends; the
// margin keeps the smoothing's border out.
double roomAbout(const DarknessWindow& darkness, Vec centre)
{
    const double open = 1e300;
    const double left = darkness.inPicture({darkness.left - 0.5, 0}) ? centre.x - darkness.left : open;
    const double right = darkness.inPicture({darkness.right + 0.5, 0}) ? darkness.right - centre.x : open;
    const double top = darkness.inPicture({0, darkness.top - 0.5}) ? centre.y - darkness.top : open;
    const double bottom = darkness.inPicture({0, darkness.bottom + 0.5}) ? darkness.bottom - centre.y : open;
    return std::min({left, right, top, bottom}) - 2;
}

// The strokes crossing a circle about `centre`: the centre of the darkness
// of each run above the threshold and its flanks.
std::vector<Arm> armsAround(const JunctionInk& ink, Vec centre, double radius)
{
    const int samples = static_cast<int>(std::ceil(2 * pi * radius / armStep));
    std::vector<double> darkness(static_cast<std::size_t>(samples));
    for (int k = 0; k < samples; ++k) {
        const double angle = 2 * pi * k / samples;
        darkness[static_cast<std::size_t>(k)] =
            ink.darkness.at(centre + Vec{std::cos(angle), std::sin(angle)} * radius) - ink.levels.paper;
    }
    auto around = [&](int k) { return darkness[static_cast<std::size_t>((k % samples + samples) % samples)]; };
    auto above = [&](int k) { return around(k) > ink.levels.threshold - ink.levels.paper; };
    int first = 0;
    while (first < samples && above(first))
        ++first;
    if (first == samples)
        return {};
    const int flankSamples = static_cast<int>(std::ceil(drawnFlank / armStep));
    std::vector<Arm> arms;
    for (int k = first; k < first + samples; ++k) {
        if (!above(k) || above(k - 1))
            continue;
        int end = k;
        while (above(end + 1))
            ++end;
        // The blurred flanks, as far as they keep falling: where a
        // neighbouring arm's flank rises, its ink is not this arm's.
        int from = k;
        while (from > k - flankSamples && around(from - 1) <= around(from))
            --from;
        int to = end;
        while (to < end + flankSamples && around(to + 1) <= around(to))
            ++to;
        Vec weighted;
        double sum = 0;
        for (int j = from; j <= to; ++j) {
            const double angle = 2 * pi * j / samples;
            const double weight = std::max(0.0, around(j));
            weighted = weighted + Vec{std::cos(angle), std::sin(angle)} * weight;
            sum += weight * 2 * pi * radius / samples;
        }
        arms.push_back({std::atan2(weighted.y, weighted.x), sum});
    }
    return arms;
}

// The arm of `arms` turned least from `angle`, within the turn allowed.
const Arm* nearestArm(const std::vector<Arm>& arms, double angle)
{
    const Arm* nearest = nullptr;
    for (const Arm& arm : arms)
        if (turnBetween(arm.angle, angle) < armTurn &&
            (!nearest || turnBetween(arm.angle, angle) < turnBetween(nearest->angle, angle)))
            nearest = &arm;
    return nearest;
}

// Where the lines of the other strokes crossing the circles about `centre`
// meet `ours`, on average; nothing when none does near the centre.
std::optional<Vec> meetingAbout(const JunctionInk& ink, Vec centre, const LineFit& ours, double width)
{
    // Out to where the arms' lines are read well, as far as the darkness
    // reaches; for the widest pens half a width at least.
    const double inner = width + 4;
    const double outer = std::min(inner + width + 6, roomAbout(ink.darkness, centre));
    if (outer < inner + width / 2 + 3)
        return std::nullopt;
    auto radius = [&](int k) { return inner + (outer - inner) * k / (armCircles - 1); };
    std::vector<std::vector<Arm>> circles;
    for (int k = 0; k < armCircles; ++k)
        circles.push_back(armsAround(ink, centre, radius(k)));
    Vec sum;
    int count = 0;
    for (const Arm& innerArm : circles.front()) {
        // The arm's centres outwards, each circle's nearest to the last.
        std::vector<Vec> centres{centre + Vec{std::cos(innerArm.angle), std::sin(innerArm.angle)} * inner};
        double angle = innerArm.angle;
        for (int k = 1; k < armCircles; ++k) {
            const Arm* nearest = nearestArm(circles[static_cast<std::size_t>(k)], angle);
            if (!nearest)
                break;
            angle = nearest->angle;
            centres.push_back(centre + Vec{std::cos(angle), std::sin(angle)} * radius(k));
        }
        const std::optional<LineFit> arm = centres.size() >= 2 ? fitLine(centres) : std::nullopt;
        if (!arm)
            continue;
        // This stroke's own arms, behind and straight on, do not cross it.
        if (const std::optional<Vec> meeting = intersection(ours, *arm, leastArmAngle))
            if (length(*meeting - centre) <= width + 4) {
                sum = sum + *meeting;
                ++count;
            }
    }
    return count > 0 ? std::optional<Vec>(sum * (1.0 / count)) : std::nullopt;
}

}  // namespace

// Each stroke leaving the junction crosses circles about it, and the centres
// of its ink on them give its line. The middle of the widened stretch lies
// off the meeting where the other strokes leave at a slant (a Y), and a
// circle cuts an arm that passes off its centre aslant: the darkness along
// the circle leans towards the longer side of the cut, more the wider the
// arm. So the circles are read again about the meeting first found, which
// the arms pass through.
Vec junctionPoint(const JunctionInk& ink, Vec middle, const std::vector<Vec>& before, double width)
{
    const std::optional<LineFit> ours = before.size() >= 3 ? fitLine(before) : std::nullopt;
    if (!ours)
        return middle;
    const std::optional<Vec> first = meetingAbout(ink, middle, *ours, width);
    if (!first)
        return middle;
    return meetingAbout(ink, *first, *ours, width).value_or(*first);
}

// Hatching or text aslant over a much wider stroke widens its
// cross-sections for several steps, though it carries little ink.
bool crossedThinly(const JunctionInk& ink, Vec middle, Vec heading, double width)
{
    const double radius = width + 4;
    if (radius > roomAbout(ink.darkness, middle))
        return false;
    const std::vector<Arm> arms = armsAround(ink, middle, radius);
    // The heading and the middle lean towards the other ink: the stroke's
    // own arms are the one nearest behind and the one across from it.
    const Arm* behind = nearestArm(arms, std::atan2(heading.y, heading.x) + pi);
    if (!behind)
        return false;
    const Arm* onward = nullptr;
    for (const Arm& arm : arms)
        if (turnBetween(arm.angle, behind->angle + pi) < armTurn)
            onward = &arm;
    if (!onward)
        return false;
    return std::all_of(arms.begin(), arms.end(), [&](const Arm& arm) {
        return &arm == behind || &arm == onward || arm.ink <= thinCrossing * behind->ink;
    });
}

// A corner shows two arms on every circle about it: the stroke behind and
// the one it turns into. Read on a near circle and on one twice as far out,
// so that ink crossing close by is seen and a blot's edge is not taken for
// an arm.
std::optional<Vec> cornerOnward(const JunctionInk& ink, Vec meeting, Vec heading, double width)
{
    const double near = width + 4;
    const double far = 2 * near;
    if (far > roomAbout(ink.darkness, meeting))
        return std::nullopt;
    const double back = std::atan2(heading.y, heading.x) + pi;
    std::optional<double> onward;
    for (const double radius : {near, far}) {
        const std::vector<Arm> arms = armsAround(ink, meeting, radius);
        const Arm* behind = nearestArm(arms, back);
        if (arms.size() != 2 || !behind)
            return std::nullopt;
        const Arm& other = &arms[0] == behind ? arms[1] : arms[0];
        if (other.ink < cornerInkShare * behind->ink || cornerInkShare * other.ink > behind->ink)
            return std::nullopt;
        if (onward && turnBetween(*onward, other.angle) >= armTurn)
            return std::nullopt;
        onward = other.angle;
    }
    return Vec{std::cos(*onward), std::sin(*onward)};
}

Course courseAhead(const std::vector<Vec>& centres, Vec from, Vec heading, double ahead)
{
    const std::optional<Piece> piece = centres.size() >= fewestCourseCentres ? fitPiece(centres) : std::nullopt;
    if (!piece)
        return {from + heading * ahead, heading, 0};
    if (!piece->arc) {
        const Vec along = dot(piece->line.direction, heading) < 0 ? piece->line.direction * -1 : piece->line.direction;
        return {piece->line.point + along * (dot(from - piece->line.point, along) + ahead), along, 0};
    }
    const Vec centre = piece->arc->centre;
    const double radius = piece->arc->radius;
    // Round the centre the way the stroke heads.
    const double sense = cross(from - centre, heading) < 0 ? -1 : 1;
    const double angle = std::atan2(from.y - centre.y, from.x - centre.x) + sense * ahead / radius;
    const Vec radial{std::cos(angle), std::sin(angle)};
    return {centre + radial * radius, perpendicular(radial) * sense, sense / radius};
}

}  // namespace raster

#include "raster/snapFeatures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "raster/snapFit.h"
#include "raster/snapSearch.h"
#include "raster/snapStations.h"

namespace raster::snap {

namespace {

constexpr int footSpan = 8;  // stations either side that shape the centreline at the foot
constexpr double footBothSides = 2;  // clean stations this far both sides of the click let it bend
constexpr std::size_t footCurvedPoints = 6;
constexpr double footBesideInk = 1;  // beyond half the width, from the nearest centre of ink
constexpr std::size_t armStations = 24;  // clean stations that give an arm's line at a corner
// Beside a junction where no arm is clear of it (the arc of a small circle
// between the lines that cross it, a thin centre line between a circle and
// its end), runs this long make an arm; short runs of a line through the
// junction that lie this near one line make one together.
constexpr std::size_t leastShortArm = 3;
constexpr double straightRuns = 0.3;
constexpr double ringClearance = 2.5;  // a line's centres this far from a small ring are clear of its ink
constexpr std::size_t leastRingSide = 2;
constexpr double collinearArm = 1;  // another arm this near the line is the stroke going on
constexpr double leastCornerAngle = 15 * std::numbers::pi / 180;
constexpr double meetingBeyond = 3;  // a corner lies this near both strokes' junctions, beyond their widths
constexpr int arcClearance = 1;  // stations left beside a junction where only an arc is wanted
constexpr int kinkArm = 10;
constexpr std::size_t leastKinkArm = 5;
constexpr double straightSlack = 0.05;  // pixels of misfit a longer arm may add and still be straight
constexpr double kinkSearchBeyond = 3;  // kinks are looked for this far beyond the aperture
constexpr double leastKinkMisfit = 0.15;  // of a circle through both arms, in pixels
constexpr double kinkRatio = 0.5;  // the arms must fit this much better than a circle
// A corner's vertex is inked at least this much of the stroke's own darkness
// above the paper.
constexpr double inkedVertexShare = 0.75;
constexpr double inkBeyondVertex = 0.75;  // short of half the width, for the blur of a convex corner

std::optional<int> nearestClean(const Stroke& stroke, Vec point)
{
    std::optional<int> nearest;
    double best = 0;
    for (int i = 0; i < count(stroke); ++i) {
        const double d = length(at(stroke, i).centre - point);
        if (isClean(at(stroke, i)) && (!nearest || d < best)) {
            nearest = i;
            best = d;
        }
    }
    return nearest;
}

// Newton steps for the point of n = q(s) nearest to (sx, nx).
double nearestOnParabola(const Parabola& q, double sx, double nx)
{
    double s = sx;
    for (int round = 0; round < 4; ++round) {
        const double off = q.at(s) - nx;
        const double slope = q.slope(s);
        const double change = (s - sx) + off * slope;
        const double rate = 1 + slope * slope + off * 2 * q.c;
        if (rate < 0.1)
            break;
        s -= change / rate;
    }
    return s;
}

// Junction evidence: the centres of crowded and merged cross-sections, and
// the last centre where the stroke runs out inside other ink.
std::vector<Vec> junctionPoints(const Stroke& stroke)
{
    std::vector<Vec> points;
    for (const Station& s : stroke.stations)
        if (s.kind == StationKind::Crowded || s.kind == StationKind::Wide)
            points.push_back(s.centre);
    if (!stroke.stations.empty() && stroke.startStop == StrokeStop::Junction)
        points.push_back(stroke.stations.front().centre);
    if (!stroke.stations.empty() && stroke.endStop == StrokeStop::Junction)
        points.push_back(stroke.stations.back().centre);
    return points;
}

double distanceTo(const std::vector<Vec>& points, Vec p)
{
    double best = 1e300;
    for (const Vec q : points)
        best = std::min(best, length(q - p));
    return best;
}


// The `most` points nearest to `near`.
std::vector<Vec> nearestOf(const std::vector<Vec>& points, const std::vector<Vec>& near, std::size_t most)
{
    std::vector<std::pair<double, Vec>> ranked;
    for (const Vec p : points)
        ranked.emplace_back(distanceTo(near, p), p);
    const std::size_t kept = std::min(ranked.size(), most);
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(kept), ranked.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Vec> nearest;
    for (std::size_t i = 0; i < kept; ++i)
        nearest.push_back(ranked[i].second);
    return nearest;
}

// The arm of `found` nearest to `near`; `found.size()` when there is none.
std::size_t nearestArm(const std::vector<std::vector<Vec>>& found, const std::vector<Vec>& near)
{
    std::size_t nearest = found.size();
    double best = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        double d = 1e300;
        for (const Vec p : found[i])
            d = std::min(d, distanceTo(near, p));
        if (nearest == found.size() || d < best) {
            nearest = i;
            best = d;
        }
    }
    return nearest;
}

// The line through the points of a thin stroke that crosses junctions, when
// they lie on one line both sides of one of the junctions in `near`: fitted
// across it, not drawn on beyond them.
std::optional<Piece> lineAcross(const std::vector<Vec>& points, const std::vector<Vec>& near)
{
    const std::optional<LineFit> line = fitLine(points);
    if (points.size() < leastArmStations || !line || misfit(*line) > straightRuns)
        return std::nullopt;
    auto across = [&](Vec middle) {
        auto side = [&](Vec p) { return dot(p - middle, line->direction); };
        return std::any_of(points.begin(), points.end(), [&](Vec p) { return side(p) < 0; }) &&
               std::any_of(points.begin(), points.end(), [&](Vec p) { return side(p) > 0; });
    };
    if (std::none_of(near.begin(), near.end(), across))
        return std::nullopt;
    return Piece{*line, std::nullopt};
}

// The line through the short runs of clean stations of a stroke cut apart
// by junctions, such as a centre line through a small hole. With too few of
// them, through all its centres: where a line crosses a ring or another line
// square, the merged ink lies evenly both sides of it. Not so for a faint
// stroke, whose merged ink is the blurred flank of darker ones.
std::optional<Piece> shortRunsLine(const Stroke& stroke, const std::vector<Vec>& near)
{
    std::vector<Vec> clean;
    std::vector<Vec> ink;
    for (const Station& s : stroke.stations) {
        if (isClean(s))
            clean.push_back(s.centre);
        if (isInk(s))
            ink.push_back(s.centre);
    }
    if (clean.size() >= leastArmStations || stroke.faint)
        return lineAcross(clean, near);
    return lineAcross(ink, near);
}

// A stroke that runs straight on through the junction: its runs of
// stations clear of junctions, the short ones too, on one line both sides
// of it. Its line is fitted over the whole stroke, not drawn on from one
// arm, whose direction is less sure the shorter it is.
std::optional<Piece> straightThrough(const Stroke& stroke, const std::vector<Vec>& near)
{
    const std::vector<std::vector<Vec>> runs = arms(stroke, junctionClearance(stroke), leastShortArm);
    std::vector<Vec> points;
    for (const std::vector<Vec>& run : runs)
        points.insert(points.end(), run.begin(), run.end());
    const std::optional<Piece> piece = fitPiece(points);
    if (runs.size() < 2 || !piece || piece->arc)
        return std::nullopt;
    return lineAcross(points, near);
}

// The centreline of the stroke's arm nearest to `near`: an arc where the
// arm bends, such as a small circle's, else its line, joined by the stroke's
// other arms on that line (a stroke that goes on through the junction); an
// arm on another line, such as the tip where two strokes merge, stays out.
std::optional<Piece> armPiece(const Stroke& stroke, const std::vector<Vec>& near)
{
    if (const std::optional<Piece> straight = straightThrough(stroke, near))
        return straight;
    const std::vector<std::vector<Vec>> found = arms(stroke, junctionClearance(stroke));
    const std::size_t nearest = nearestArm(found, near);
    if (nearest == found.size()) {
        // Too short to leave stations clear of the junction: taken closer to it.
        if (const std::optional<Piece> line = shortRunsLine(stroke, near))
            return line;
        const std::vector<std::vector<Vec>> closer = arms(stroke, arcClearance, leastShortArm);
        const std::size_t arc = nearestArm(closer, near);
        if (arc != closer.size())
            return fitPiece(nearestOf(closer[arc], near, armStations));
        return std::nullopt;
    }
    std::vector<Vec> points = nearestOf(found[nearest], near, armStations);
    const std::optional<Piece> piece = fitPiece(points);
    if (!piece || piece->arc)
        return piece;
    const LineFit* line = &piece->line;
    for (std::size_t i = 0; i < found.size(); ++i)
        if (i != nearest && std::all_of(found[i].begin(), found[i].end(), [&](Vec p) {
                return std::abs(cross(p - line->point, line->direction)) <= collinearArm;
            })) {
            const std::vector<Vec> more = nearestOf(found[i], near, armStations);
            points.insert(points.end(), more.begin(), more.end());
        }
    const std::optional<LineFit> joined = fitLine(points);
    if (!joined)
        return std::nullopt;
    return Piece{*joined, std::nullopt};
}

// The middle of the nearest pair of points of the two sets.
Vec meetingPoint(const std::vector<Vec>& a, const std::vector<Vec>& b)
{
    Vec best = a.front();
    double nearest = 1e300;
    for (const Vec p : a)
        for (const Vec q : b)
            if (length(p - q) < nearest) {
                nearest = length(p - q);
                best = (p + q) * 0.5;
            }
    return best;
}

// The centres from..to of the stations marked usable.
std::vector<Vec> usableCentres(const Stroke& stroke, const std::vector<char>& usable, int from, int to)
{
    std::vector<Vec> centres;
    for (int i = std::max(from, 0); i <= std::min(to, count(stroke) - 1); ++i)
        if (usable[static_cast<std::size_t>(i)])
            centres.push_back(at(stroke, i).centre);
    return centres;
}

// The straight arms either side of a kink at station k, each `length` stations long.
struct KinkArms {
    std::vector<Vec> before;
    std::vector<Vec> after;
    LineFit a;
    LineFit b;
    Vec da;  // along the stroke
    Vec db;
    Piece pa;  // the arms as lines or arcs
    Piece pb;
};

std::optional<KinkArms> kinkArms(const Stroke& stroke, const std::vector<char>& usable, int k, int gap, int length)
{
    KinkArms arms;
    arms.before = usableCentres(stroke, usable, k - gap - length, k - gap);
    arms.after = usableCentres(stroke, usable, k + gap, k + gap + length);
    const std::optional<LineFit> a = fitLine(arms.before);
    const std::optional<LineFit> b = fitLine(arms.after);
    if (arms.before.size() < leastKinkArm || arms.after.size() < leastKinkArm || !a || !b)
        return std::nullopt;
    const std::optional<Piece> pa = fitPiece(arms.before);
    const std::optional<Piece> pb = fitPiece(arms.after);
    if (!pa || !pb)
        return std::nullopt;
    arms.a = *a;
    arms.b = *b;
    arms.pa = *pa;
    arms.pb = *pb;
    arms.da = alongStroke(a->direction, arms.before.back() - arms.before.front());
    arms.db = alongStroke(b->direction, arms.after.back() - arms.after.front());
    return arms;
}

// The chords of the arms either side of station k turn by less than half a
// corner: no kink there, and no need to fit the arms.
bool straightAcross(const Stroke& stroke, int k, int gap)
{
    const int first = k - gap - kinkArm;
    const int last = k + gap + kinkArm;
    if (first < 0 || last >= count(stroke))
        return false;
    const Vec before = normalised(at(stroke, k - gap).centre - at(stroke, first).centre);
    const Vec after = normalised(at(stroke, last).centre - at(stroke, k + gap).centre);
    return dot(before, after) > std::cos(leastCornerAngle / 2);
}

// The kink's corner from arms as long as those of a corner of two strokes,
// each arm only as far as it stays straight: the short ones found the kink,
// the long ones place it.
std::optional<Vec> kinkCorner(const Stroke& stroke, const std::vector<char>& usable, int k, int gap)
{
    const std::optional<KinkArms> near = kinkArms(stroke, usable, k, gap, kinkArm);
    const std::optional<KinkArms> far = kinkArms(stroke, usable, k, gap, static_cast<int>(armStations));
    if (!near)
        return std::nullopt;
    auto straight = [](const LineFit& longer, const LineFit& shorter) {
        return misfit(longer) <= 2 * misfit(shorter) + straightSlack;
    };
    // An arm that bends is placed by its own arc.
    if (near->pa.arc || near->pb.arc)
        return crossing(near->pa, near->pb, at(stroke, k).centre, leastCornerAngle);
    const LineFit a = far && straight(far->a, near->a) ? far->a : near->a;
    const LineFit b = far && straight(far->b, near->b) ? far->b : near->b;
    return intersection(a, b, leastCornerAngle);
}

// The ink of a corner covers its vertex as darkly as the stroke's centreline;
// where a fillet joins two edges, the crossing of their lines lies beyond the
// arc, on its blurred outer edge or on the paper.
bool inkedVertex(const Stroke& stroke, int k, Vec vertex, const DarknessWindow& window)
{
    std::vector<double> own;
    for (int i = std::max(k - kinkArm, 0); i <= std::min(k + kinkArm, count(stroke) - 1); ++i)
        if (isClean(at(stroke, i)))
            own.push_back(window.at(at(stroke, i).centre));
    if (own.empty())
        return false;
    std::nth_element(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(own.size() / 2), own.end());
    const double paper = stroke.levels.paper;
    return window.at(vertex) - paper >= inkedVertexShare * (own[own.size() / 2] - paper);
}

// A stroke through a small circle, such as its centre line, by its centres
// clear of the ring's ink inside and outside it, whatever their sections'
// kind: where the ring merges with it, none of its sections is clean.
std::optional<Piece> lineThroughRing(const Stroke& stroke, const CircleFit& circle)
{
    std::vector<Vec> points;
    std::size_t inside = 0;
    for (const Station& s : stroke.stations) {
        const double off = length(s.centre - circle.centre) - circle.radius;
        if (isInk(s) && std::abs(off) > ringClearance) {
            points.push_back(s.centre);
            inside += off < 0 ? 1 : 0;
        }
    }
    const std::optional<LineFit> line = fitLine(points);
    if (inside < leastRingSide || points.size() < inside + leastRingSide || !line || misfit(*line) > straightRuns)
        return std::nullopt;
    return Piece{*line, std::nullopt};
}

}  // namespace

std::optional<Vec> circleCorner(const Stroke& stroke, const CircleFit& circle, Vec click)
{
    const std::vector<Vec> near = junctionPoints(stroke);
    if (near.empty())
        return std::nullopt;
    const Piece ring{{}, circle};
    std::optional<Piece> rough = armPiece(stroke, near);
    if (!rough || rough->arc)
        rough = lineThroughRing(stroke, circle);
    if (!rough)
        return std::nullopt;
    std::optional<Vec> corner = crossing(*rough, ring, click, leastCornerAngle);
    if (!corner)
        return std::nullopt;
    // Again from the arm next to the crossing found.
    if (const std::optional<Piece> piece = armPiece(stroke, {*corner}); piece && !piece->arc)
        corner = crossing(*piece, ring, *corner, leastCornerAngle);
    if (!corner || distanceTo(near, *corner) > stroke.width / 2 + meetingBeyond)
        return std::nullopt;
    return corner;
}

std::optional<Vec> strokeFoot(const Stroke& stroke, Vec click)
{
    const std::optional<int> nearest = nearestClean(stroke, click);
    if (!nearest)
        return std::nullopt;
    const Station& base = at(stroke, *nearest);
    const Vec t = base.direction;
    const Vec n = perpendicular(t);
    auto local = [&](Vec p) { return Vec{dot(p - base.centre, t), dot(p - base.centre, n)}; };
    std::vector<Vec> points;
    for (int i = *nearest - footSpan; i <= *nearest + footSpan; ++i)
        if (i >= 0 && i < count(stroke) && isClean(at(stroke, i)))
            points.push_back(local(at(stroke, i).centre));
    const Vec c = local(click);
    const bool bothSides =
        std::any_of(points.begin(), points.end(), [&](Vec p) { return p.x < c.x - footBothSides; }) &&
        std::any_of(points.begin(), points.end(), [&](Vec p) { return p.x > c.x + footBothSides; });
    const std::optional<Parabola> q = fitParabola(points, bothSides && points.size() >= footCurvedPoints);
    if (!q)
        return std::nullopt;
    const double s = nearestOnParabola(*q, c.x, c.y);
    // The foot must lie on the stroke's ink, not beyond its end, nor where
    // the fitted curve runs on past a stroke that turned away from it.
    const Vec foot = base.centre + t * s + n * q->at(s);
    bool onInk = false;
    for (int i = *nearest - 2 * footSpan; i <= *nearest + 2 * footSpan; ++i)
        if (i >= 0 && i < count(stroke) && isInk(at(stroke, i)) &&
            length(at(stroke, i).centre - foot) <= stroke.width / 2 + footBesideInk)
            onInk = true;
    if (!onInk)
        return std::nullopt;
    return foot;
}


// The other stroke's junction points on this stroke's band: a stroke too
// faint to cross this one's threshold leaves no junction in its sections.
std::vector<Vec> borrowedJunction(const Stroke& stroke, const std::vector<Vec>& others)
{
    std::vector<Vec> points;
    for (const Vec p : others)
        if (std::any_of(stroke.stations.begin(), stroke.stations.end(),
                        [&](const Station& s) { return isInk(s) && length(s.centre - p) <= stroke.width / 2 + 1; }))
            points.push_back(p);
    return points;
}


std::optional<Vec> strokesCorner(const Stroke& a, const Stroke& b, const CircleFit* circleA, const CircleFit* circleB)
{
    // A faint stroke crosses a darker one without marking a junction on it:
    // each takes the other's junction points that lie on its own ink too.
    const std::vector<Vec> ownA = junctionPoints(a);
    const std::vector<Vec> ownB = junctionPoints(b);
    std::vector<Vec> nearA = ownA;
    std::vector<Vec> nearB = ownB;
    const std::vector<Vec> borrowedA = borrowedJunction(a, ownB);
    const std::vector<Vec> borrowedB = borrowedJunction(b, ownA);
    nearA.insert(nearA.end(), borrowedA.begin(), borrowedA.end());
    nearB.insert(nearB.end(), borrowedB.begin(), borrowedB.end());
    if (nearA.empty() || nearB.empty())
        return std::nullopt;
    // A stroke's piece beside `near`: its shared circle when it has one.
    auto piece = [](const Stroke& stroke, const CircleFit* circle, const std::vector<Vec>& near) {
        return circle ? std::optional(Piece{{}, *circle}) : armPiece(stroke, near);
    };
    const std::optional<Piece> roughA = piece(a, circleA, nearA);
    const std::optional<Piece> roughB = piece(b, circleB, nearB);
    if (!roughA || !roughB)
        return std::nullopt;
    std::optional<Vec> corner = crossing(*roughA, *roughB, meetingPoint(nearA, nearB), leastCornerAngle);
    if (!corner)
        return std::nullopt;
    // Again from the arms next to the crossing found.
    const std::optional<Piece> pieceA = piece(a, circleA, {*corner});
    const std::optional<Piece> pieceB = piece(b, circleB, {*corner});
    if (pieceA && pieceB)
        corner = crossing(*pieceA, *pieceB, *corner, leastCornerAngle);
    if (!corner)
        return std::nullopt;
    const double meeting = (a.width + b.width) / 2 + meetingBeyond;
    if (distanceTo(nearA, *corner) > meeting || distanceTo(nearB, *corner) > meeting)
        return std::nullopt;
    return corner;
}

std::optional<Vec> strokeKink(const Stroke& stroke, Vec click, double aperture, const DarknessWindow& window)
{
    const int gap = junctionClearance(stroke);
    const std::vector<char> usable = clearOfJunctions(stroke, gap);
    std::optional<int> best;
    double bestMisfit = 0;
    for (int k = 0; k < count(stroke); ++k) {
        if (!isInk(at(stroke, k)) || length(at(stroke, k).centre - click) > aperture + kinkSearchBeyond ||
            straightAcross(stroke, k, gap))
            continue;
        const std::optional<KinkArms> arms = kinkArms(stroke, usable, k, gap, kinkArm);
        if (!arms || std::acos(std::clamp(dot(arms->da, arms->db), -1.0, 1.0)) < leastCornerAngle)
            continue;
        std::vector<Vec> both = arms->before;
        both.insert(both.end(), arms->after.begin(), arms->after.end());
        const std::optional<CircleFit> circle = fitCircle(both);
        const double size = static_cast<double>(both.size());
        const double armMisfit = std::sqrt((arms->a.squares + arms->b.squares) / size);
        const double circleMisfit = circle ? std::sqrt(circle->squares / size) : 1e300;
        if (circleMisfit < leastKinkMisfit || armMisfit > kinkRatio * circleMisfit)
            continue;
        // Arms that run into each other tangentially, such as a straight
        // edge into a fillet, turn smoothly: no corner.
        if (crossing(arms->pa, arms->pb, at(stroke, k).centre, leastCornerAngle) && (!best || armMisfit < bestMisfit)) {
            best = k;
            bestMisfit = armMisfit;
        }
    }
    if (!best)
        return std::nullopt;
    // Arms as long as a corner's of two strokes see a straight edge and the
    // arc it runs into tangentially where the short ones saw two lines.
    const std::optional<KinkArms> far = kinkArms(stroke, usable, *best, gap, static_cast<int>(armStations));
    if (far && (far->pa.arc || far->pb.arc) && !crossing(far->pa, far->pb, at(stroke, *best).centre, leastCornerAngle))
        return std::nullopt;
    const std::optional<Vec> corner = kinkCorner(stroke, usable, *best, gap);
    if (!corner)
        return std::nullopt;
    const Station* nearest = nullptr;
    for (const Station& s : stroke.stations)
        if (isInk(s) && (!nearest || length(s.centre - *corner) < length(nearest->centre - *corner)))
            nearest = &s;
    if (!nearest || length(nearest->centre - *corner) > stroke.width + 1 ||
        !inkedVertex(stroke, *best, *corner, window))
        return std::nullopt;
    // A corner's ink reaches half its width beyond the vertex (a round or a
    // mitred join); a thick edge's ink ends short of the crossing of its
    // lines beyond a fillet by as much as the arc lies inside it.
    const Vec outward = normalised(*corner - nearest->centre);
    if (window.at(*corner + outward * std::max(0.0, stroke.width / 2 - inkBeyondVertex)) <= stroke.levels.threshold)
        return std::nullopt;
    return corner;
}

}  // namespace raster::snap

// The polyline conversion: speed on long chains against the least work any
// conversion of them needs, and a readable report of what it makes of traced
// shapes whose true geometry is known.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "conversion/polylineConverter.h"
#include "geometry/dxfConv.h"
#include "geometry/inkAngle.h"
#include "timing.h"

using conversion::ConversionResult;
using conversion::ConversionSettings;
using conversion::PolylineConverter;
using conversion::PolylinePick;
using trace::ElementKind;
using trace::TraceElement;
using trace::TraceMode;
using trace::TraceVertex;
using Chain = std::vector<TraceVertex>;

namespace {

// Times the polyline conversion on long chains and prints what it makes of four traced shapes. One
// SilentMessages and one 20001-element store are made in main and passed through speed and
// quality. SilentMessages answers every message Ok and counts it, so conversions and the limit's
// fits run without stopping. Each conversion fills the store from its start and reports a count of
// elements. speed compares the best of nine conversions, each on a fresh converter, with
// limitMicroseconds on the same chain. quality gives each shape a new converter, and report
// matches the arcs made to true circles.
class SilentMessages : public ports::MessagePort {
public:
    int shown = 0;
    ports::Answer showMessage(const std::string&, const std::string&, ports::Buttons) override
    {
        ++shown;
        return ports::Answer::Ok;
    }
};

// Converts into the store and returns the number of elements made.
std::size_t convert(PolylineConverter& converter, const Chain& chain, TraceMode mode, std::vector<TraceElement>& store,
                    SilentMessages& messages)
{
    PolylinePick pick;
    pick.vertices = chain;
    pick.mode = mode;
    // Closure follows the mode alone.
    pick.closedPolyline = mode == TraceMode::ClosedPolyline;
    std::int32_t count = 0;
    const ConversionResult result = converter.convertPolyline(pick, ConversionSettings{}, store, count, messages);
    // A refusal is only printed; the count is still returned.
    if (result != ConversionResult::Converted)
        std::printf("  (conversion refused)\n");
    return static_cast<std::size_t>(count);
}

Chain noisyArc(double cx, double cy, double r, int clicks, double from, double to, double noise, bool closedLoop,
               unsigned seed)
{
    // Seeded, so each chain repeats run after run.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> radial(-noise, noise);
    Chain chain;
    // A closed loop takes `clicks` steps so the last click does not repeat the first: 24 clicks
    // fall 15 degrees apart.
    const int steps = closedLoop ? clicks : clicks - 1;
    for (int i = 0; i < clicks; ++i) {
        const double a = (from + (to - from) * i / steps) * M_PI / 180;
        // Each click's radius is jittered uniformly within ±noise.
        const double rr = r + radial(random);
        chain.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return chain;
}

Chain zigzag(int vertices)
{
    Chain chain;
    for (int i = 0; i < vertices; ++i)
        chain.push_back({i * 2.0, (i % 2) * 1.5});
    return chain;
}

// One cir_3point per inner vertex and one getArc per segment: the least any
// conversion of the chain has to compute.
double limitMicroseconds(const Chain& chain, SilentMessages& messages)
{
    volatile double sink = 0;
    return 1000 * bestMilliseconds(9, [&](int) {
               for (std::size_t i = 1; i + 1 < chain.size(); ++i) {
                   const auto fit = geometry::cir_3point(chain[i - 1].x, chain[i - 1].y, chain[i].x, chain[i].y,
                                                         chain[i + 1].x, chain[i + 1].y, messages);
                   // Results fold into a volatile so the loops are not dropped.
                   sink = sink + (fit ? fit->bulge : 0);
               }
               for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
                   const auto arc =
                       geometry::getArc(chain[i].x, chain[i].y, chain[i + 1].x, chain[i + 1].y, 0.01, messages);
                   sink = sink + arc.radius;
               }
           });
}

// A converter counts the lines and arcs it made since the program started, so
// every timed run gets its own, made before the clock starts.
std::vector<PolylineConverter> converters(int count)
{
    return std::vector<PolylineConverter>(static_cast<std::size_t>(count));
}

void speed(std::vector<TraceElement>& store, SilentMessages& messages)
{
    std::printf("Speed (best of 9 runs)\n");
    std::printf("  %-34s %8s %12s %12s %8s\n", "chain", "vertices", "convert us", "limit us", "ratio");
    for (int vertices : {300, 1000, 3001}) {
        // Radius 400 with clicks up to 0.5 off, seed 11.
        const Chain circle = noisyArc(0, 0, 400, vertices, 0, 360, 0.5, true, 11);
        const Chain zig = zigzag(vertices);
        const struct {
            const char* name;
            const Chain& chain;
            TraceMode mode;
        } cases[] = {{"closed polyline, noisy circle", circle, TraceMode::ClosedPolyline},
                     {"open polyline, zig-zag", zig, TraceMode::OpenPolyline}};
        for (const auto& c : cases) {
            auto fresh = converters(9);
            // The run index picks its own converter, so no run inherits another's counts.
            const double took = 1000 * bestMilliseconds(9, [&](int i) {
                                    convert(fresh[static_cast<std::size_t>(i)], c.chain, c.mode, store, messages);
                                });
            const double limit = limitMicroseconds(c.chain, messages);
            // A ratio above 1 means the conversion took longer than the limit.
            std::printf("  %-34s %8d %12.1f %12.1f %8.2f\n", c.name, vertices, took, limit, took / limit);
        }
    }
}

const char* kindName(ElementKind kind)
{
    switch (kind) {
    case ElementKind::Line: return "line";
    case ElementKind::Arc: return "arc";
    case ElementKind::Circle: return "circle";
    // Any other kind prints as "point".
    default: return "point";
    }
}

struct TrueCircle {
    double cx, cy, r;
};

// The true circle whose centre is nearest to the element's, if that centre
// lies within the true radius of it.
const TrueCircle* matchingCircle(const TraceElement& e, const std::vector<TrueCircle>& truth)
{
    const TrueCircle* nearest = nullptr;
    double best = 1e300;
    for (const TrueCircle& t : truth) {
        const double d = std::hypot(t.cx - e.arc.centerX, t.cy - e.arc.centerY);
        // Only a centre within the true radius matches: a centre 3 away from a radius-10 circle
        // matches, one 12 away does not.
        if (d < best && d < t.r) {
            best = d;
            nearest = &t;
        }
    }
    return nearest;
}

// Elements made, then the worst radius and centre error of the arcs and
// circles that belong to a true circle.
void report(const char* title, const Chain& chain, TraceMode mode, const std::vector<TrueCircle>& truth,
            std::vector<TraceElement>& store, SilentMessages& messages)
{
    PolylineConverter converter;
    // The count bounds the copy taken before the store is reused.
    const auto made = static_cast<long>(convert(converter, chain, mode, store, messages));
    const std::vector<TraceElement> elements(store.begin(), store.begin() + made);
    std::printf("\n%s: %zu clicks, %s\n", title, chain.size(),
                mode == TraceMode::ClosedPolyline ? "closed polyline" : "open polyline");
    double worstRadius = 0, worstCentre = 0;
    int matched = 0, unmatched = 0;
    for (const TraceElement& e : elements) {
        std::printf("  %-6s from (%8.3f, %8.3f) to (%8.3f, %8.3f)", kindName(e.kind), e.startX, e.startY, e.endX,
                    e.endY);
        if (e.kind == ElementKind::Arc || e.kind == ElementKind::Circle) {
            std::printf("  centre (%8.3f, %8.3f) r %8.3f, %8.3f..%8.3f deg", e.arc.centerX, e.arc.centerY, e.arc.radius,
                        e.arc.startAngle, e.arc.endAngle);
            if (const TrueCircle* t = matchingCircle(e, truth)) {
                worstRadius = std::max(worstRadius, std::fabs(e.arc.radius - t->r));
                worstCentre = std::max(worstCentre, std::hypot(e.arc.centerX - t->cx, e.arc.centerY - t->cy));
                ++matched;
            } else {
                ++unmatched;
            }
        }
        std::printf("\n");
    }
    std::printf("  -> %zu elements", elements.size());
    if (matched > 0)
        std::printf("; over the %d arcs on a true circle: largest radius error %.3f, largest centre error %.3f",
                    matched, worstRadius, worstCentre);
    if (unmatched > 0)
        std::printf("; %d arcs over straight stretches", unmatched);
    std::printf("\n");
}

void quality(std::vector<TraceElement>& store, SilentMessages& messages)
{
    // The figures here are text only; the conversion runs with ConversionSettings{}.
    std::printf("\nQuality with the default settings (rad 0.2, offset 0.5, line 1000, lim 0)\n");

    report("Circle of radius 50, clicks up to 0.5 off the circle", noisyArc(100, 100, 50, 24, 0, 360, 0.5, true, 5),
           TraceMode::ClosedPolyline, {{100, 100, 50}}, store, messages);

    // Exact clicks, 10 of them at 10-degree steps.
    report("Quarter arc of radius 200", noisyArc(0, 0, 200, 10, 0, 90, 0, false, 1), TraceMode::OpenPolyline,
           {{0, 0, 200}}, store, messages);

    // A 200 x 100 rectangle with corners of radius 10, three clicks per corner.
    Chain rounded;
    // Corner centres anticlockwise from bottom-right.
    const TrueCircle corners[] = {{190, 10, 10}, {190, 90, 10}, {10, 90, 10}, {10, 10, 10}};
    for (int c = 0; c < 4; ++c) {
        const double from = -90 + 90 * c;
        for (int k = 0; k < 3; ++k) {
            // Three clicks per corner at from, from + 45 and from + 90. The first corner gives
            // (190, 0), (197.07, 2.93) and (200, 10); 12 clicks in all.
            const double a = (from + 45 * k) * M_PI / 180;
            rounded.push_back({corners[c].cx + 10 * std::cos(a), corners[c].cy + 10 * std::sin(a)});
        }
    }
    report("Rectangle 200 x 100 with rounded corners of radius 10", rounded, TraceMode::ClosedPolyline,
           {std::begin(corners), std::end(corners)}, store, messages);

    std::mt19937 random(2);
    std::uniform_real_distribution<double> noise(-0.1, 0.1);
    Chain edge;
    // Clicks 30 apart from x = 0 to 210 at y ≈ 50. The truth is empty, so any arc made counts as
    // unmatched.
    for (int i = 0; i < 8; ++i)
        edge.push_back({i * 30.0 + noise(random), 50 + noise(random)});
    report("Straight edge of length 210, clicks up to 0.1 off", edge, TraceMode::OpenPolyline, {}, store, messages);
}

}  // namespace

int main()
{
    // Shared by every conversion in speed and quality.
    std::vector<TraceElement> store(20001);
    SilentMessages messages;
    speed(store, messages);
    quality(store, messages);
    return 0;
}

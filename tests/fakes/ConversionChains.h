/*
 * Test helpers for polyline conversion. `convert` builds a `PolylinePick` from a chain and a mode,
 * runs the converter into a store of fixed capacity, and trims the store to the count it reports.
 * `circleChain` makes seeded, jittered clicks along a circle, and `arcRow` and `lineRow` build the
 * rows the tests expect, for comparison with the result.
 */
#pragma once

// Chains of picked points and rows of elements, and the converter run over a
// chain into a store of its own.

#include <QString>
#include <QMetaType>
#include <cmath>
#include <random>
#include <vector>

#include "conversion/polylineConverter.h"
#include "geometry/primitives.h"
#include "fakes/ScriptedMessagePort.h"

using Chain = std::vector<trace::TraceVertex>;
using Rows = std::vector<trace::TraceElement>;
// Lets chains and rows be used as QTest data columns and held in QVariant.
Q_DECLARE_METATYPE(Chain)
Q_DECLARE_METATYPE(Rows)

struct Converted {
    conversion::ConversionResult result;
    std::vector<trace::TraceElement> elements;
};

inline Converted convert(conversion::PolylineConverter& converter, const Chain& chain, trace::TraceMode mode,
                         ScriptedMessagePort& messages, conversion::ConversionSettings settings = {},
                         std::int16_t groupNo = 4, std::size_t capacity = 20001)
{
    // 20001 rows by default; the converter advances `count` as it adds rows, and the resize drops
    // the unused rest.
    std::vector<trace::TraceElement> store(capacity);
    std::int32_t count = 0;
    conversion::PolylinePick pick;
    pick.vertices = chain;
    pick.mode = mode;
    // The closed and line flags are derived from the mode, so a caller sets only the mode.
    pick.closedPolyline = mode == trace::TraceMode::ClosedPolyline;
    pick.lineModeFlag = mode == trace::TraceMode::Line;
    pick.groupNo = groupNo;
    const conversion::ConversionResult result = converter.convertPolyline(pick, settings, store, count, messages);
    store.resize(static_cast<std::size_t>(count));
    return {result, store};
}

// A fresh converter and message port for each call, with group 4 and the default capacity.
inline Converted convert(const Chain& chain, trace::TraceMode mode, conversion::ConversionSettings settings = {})
{
    conversion::PolylineConverter converter;
    ScriptedMessagePort messages;
    return convert(converter, chain, mode, messages, settings);
}

// Kinds as letters: P point, L line, A arc, C circle.
inline QString kindsOf(const std::vector<trace::TraceElement>& elements)
{
    QString kinds;
    for (const trace::TraceElement& e : elements)
        kinds += QString("PLAC").at(static_cast<int>(e.kind));
    return kinds;
}

inline Chain circleChain(double cx, double cy, double r, int clicks, double fromDegrees, double toDegrees,
                         double noise, std::mt19937& random)
{
    std::uniform_real_distribution<double> jitter(-noise, noise);
    Chain chain;
    for (int i = 0; i < clicks; ++i) {
        // Clicks are spread evenly from `fromDegrees` to `toDegrees` inclusive, so `clicks` must
        // be at least 2; 5 clicks over 0–180 fall at 0, 45, 90, 135 and 180 degrees. Each
        // coordinate gets its own jitter in [-noise, noise] from the caller's seeded engine, so
        // runs repeat.
        const double a = (fromDegrees + (toDegrees - fromDegrees) * i / (clicks - 1)) * M_PI / 180;
        chain.push_back({cx + r * std::cos(a) + jitter(random), cy + r * std::sin(a) + jitter(random)});
    }
    return chain;
}

// An arc row as arc fitting makes it, on the given circle.
inline trace::TraceElement arcRow(double cx, double cy, double r, double fromDegrees, double toDegrees)
{
    trace::TraceElement row;
    row.kind = trace::ElementKind::Arc;
    row.layer = trace::elementLayer;
    row.lineType = trace::elementLineType;
    row.color = 1;
    auto at = [&](double degrees) {
        return geometry::Point{cx + r * std::cos(degrees * M_PI / 180), cy + r * std::sin(degrees * M_PI / 180)};
    };
    // Start, middle and end points at the start angle, the mean angle and the end angle.
    const auto s = at(fromDegrees), m = at((fromDegrees + toDegrees) / 2), e = at(toDegrees);
    row.startX = s.x;
    row.startY = s.y;
    row.midX = m.x;
    row.midY = m.y;
    row.endX = e.x;
    row.endY = e.y;
    row.arc.centerX = cx;
    row.arc.centerY = cy;
    row.arc.radius = r;
    row.arc.startAngle = fromDegrees;
    row.arc.endAngle = toDegrees;
    // The bulge is the tangent of a quarter of the included angle: 0 to 180 degrees gives tan 45°
    // = 1.
    row.arc.bulge = std::tan((toDegrees - fromDegrees) * M_PI / 180 / 4);
    // Arc length r·θ, e.g. a radius of 10 over 90 degrees gives about 15.71.
    row.arc.pathLength = r * (toDegrees - fromDegrees) * M_PI / 180;
    return row;
}

inline trace::TraceElement lineRow(double x1, double y1, double x2, double y2)
{
    trace::TraceElement row;
    row.kind = trace::ElementKind::Line;
    row.startX = x1;
    row.startY = y1;
    row.endX = x2;
    row.endY = y2;
    // Layer, line type and colour keep their defaults here. The path length is the segment's
    // length: (0,0) to (3,4) gives 5.
    row.midX = (x1 + x2) / 2;
    row.midY = (y1 + y2) / 2;
    row.arc.pathLength = std::hypot(x2 - x1, y2 - y1);
    return row;
}

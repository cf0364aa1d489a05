#pragma once

// Beside the recovery file, the calibration by control points: the places
// clicked (pixels of the picture as drawn at zoom 1, in the fit of the fit
// file), their typed drawing coordinates, which are check points, and the
// model chosen. Written and removed with the recovery file; none while the
// trace has no control points.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "geometry/controlPointFit.h"

namespace trace {

class Trace;

inline constexpr char controlPointsFileName[] = "Backimage.cal";
QString controlPointsFilePath(const QString& programFolder);

// A file holds no more points than this; a longer one is not read.
inline constexpr std::size_t mostControlPoints = 1000;

struct KeptControlPoints {
    std::vector<geometry::ControlPoint> points;
    std::optional<geometry::FitModel> model;  // none: the one the number of points calls for
};

// The file's bytes: a signature line, the model ("auto" or its key), then a
// line a point: picture x y, drawing x y, 1 for a check point else 0.
// Empty when the trace has no control points.
QByteArray controlPointsBytes(const Trace& trace);

// What the bytes hold, or nothing when they are not such a file (another
// signature or model, a line of other fields, a number that is not finite,
// more points than mostControlPoints).
std::optional<KeptControlPoints> readControlPoints(const QByteArray& bytes);

}  // namespace trace

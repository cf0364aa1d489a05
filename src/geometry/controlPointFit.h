#pragma once

// The map from the picture to the drawing fitted to control points: the
// places a person clicked on the picture and the drawing coordinates they
// typed for each. It takes out what a scan adds to a drawing: the sheet askew
// on the glass, a stretch along one axis, the perspective of a photograph.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "geometry/primitives.h"

namespace geometry {

inline constexpr char fitRefusedTitle[] = "基準点校正不可";

// A worst fitted point further than this from where the map puts it, in
// picture pixels, is shown as suspect: a snapped click is good to well under
// a pixel.
inline constexpr double largeResidualPixels = 2;

struct ControlPoint {
    Point picture;  // pixels of the unzoomed picture, y down
    Point drawing;  // real-world units, y up, as typed
    bool checkPoint = false;  // shown against the map but not fitted
};

// Similarity: one scale, a rotation and a shift (2 points); affine (3);
// projective (4 or more).
enum class FitModel { Similarity, Affine, Projective };

// The model's name in the files that keep a calibration, and back.
std::string_view modelKey(FitModel model);
std::optional<FitModel> modelOfKey(std::string_view key);

// The model the number of fitted points calls for; none below two.
std::optional<FitModel> modelForPointCount(std::size_t fittedPoints);

// A plane projective map as its 3 x 3 matrix, row by row; similarity and
// affine maps have the last row 0, 0, 1.
struct PlaneMap {
    std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};

    Point operator()(Point p) const;
};

struct PointResidual {
    Point drawingError;  // where the map puts the picture position, less the typed position
    Point pictureError;  // where the inverse map puts the typed position, less the picture position
    double residual = 0;  // |drawingError|, real-world units
    double residualPixels = 0;  // |pictureError|, picture pixels
    // The point's error, in real-world units, when the other points are
    // fitted without it; a check point's is its residual. None when the
    // others alone do not fix the model.
    std::optional<double> leaveOneOut;
};

struct ControlPointFit {
    FitModel model = FitModel::Similarity;
    PlaneMap toDrawing;  // picture -> drawing
    PlaneMap toPicture;  // drawing -> picture
    std::vector<PointResidual> points;  // in the order of the control points
    double rms = 0;  // over the fitted points, real-world units
    double rmsPixels = 0;  // over the fitted points, picture pixels
    std::size_t worst = 0;  // the fitted point with the largest residual
    bool worstIsLarge = false;  // its residual is more than largeResidualPixels
};

// Why no map came out: a message for the person that names the points (by
// their number from 1), and their indices.
struct FitRefusal {
    std::string message;
    std::vector<std::size_t> points;
};

using FitResult = std::variant<ControlPointFit, FitRefusal>;

// Fits the model (by default the one the number of fitted points calls for)
// by least squares on the error in real-world units. Refused: too few points
// for the model, two points at one place, points on one line, a projective
// map that folds the sheet over, a coordinate that is no number.
FitResult fitControlPoints(std::span<const ControlPoint> points, std::optional<FitModel> model = std::nullopt);

}  // namespace geometry

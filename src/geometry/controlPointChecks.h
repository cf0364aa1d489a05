#pragma once

// What makes a set of control points unfit for a model, found before the fit
// and told in the person's words, naming the points.

#include <optional>
#include <span>
#include <vector>

#include "geometry/controlPointFit.h"

namespace geometry {

std::size_t pointsNeeded(FitModel model);

// "第１、２、３点": points by their number from 1, digits as the program writes them.
std::string pointNames(const std::vector<std::size_t>& indices);

FitRefusal refusal(std::string message, std::vector<std::size_t> points);

// Every point, fitted or not, must have numbers for coordinates.
std::optional<FitRefusal> unnumberedPoints(std::span<const ControlPoint> points);

// `fitted` holds the indices of the points the fit uses.
std::optional<FitRefusal> tooFewPoints(FitModel model, const std::vector<std::size_t>& fitted);
std::optional<FitRefusal> pointsAtOnePlace(std::span<const ControlPoint> points, const std::vector<std::size_t>& fitted);
std::optional<FitRefusal> pointsOnOneLine(FitModel model, std::span<const ControlPoint> points,
                                          const std::vector<std::size_t>& fitted);

}  // namespace geometry

#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "document/traceTypes.h"

// Positions cross between the window's pixels and the trace's twips only here.
using trace::twipsPerPixel;

inline double pixelsToTwips(double pixels) { return pixels * twipsPerPixel; }

inline int twipsToPixels(double twips) { return static_cast<int>(std::nearbyint(twips / twipsPerPixel)); }

// Unrounded, for shapes drawn on the surface.
inline double px(double twips) { return twips / twipsPerPixel; }

// A shape with a coordinate that is not finite is not drawn at all.
inline bool allFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

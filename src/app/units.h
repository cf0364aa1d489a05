#pragma once

#include <cmath>

// The trace works in twips, 15 to a logical pixel; positions cross between
// the two only here.
inline constexpr double twipsPerPixel = 15;

inline double pixelsToTwips(double pixels) { return pixels * twipsPerPixel; }

inline int twipsToPixels(double twips) { return static_cast<int>(std::nearbyint(twips / twipsPerPixel)); }

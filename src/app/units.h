#pragma once

#include <cmath>

#include "document/traceTypes.h"

// Positions cross between the window's pixels and the trace's twips only here.
using trace::twipsPerPixel;

inline double pixelsToTwips(double pixels) { return pixels * twipsPerPixel; }

inline int twipsToPixels(double twips) { return static_cast<int>(std::nearbyint(twips / twipsPerPixel)); }

#pragma once

// The coordinate chain between the picture and the real world. Positions on
// the picture are twips from its top-left corner, y down; element and vertex
// coordinates are real-world units from the bottom-left corner of the
// unzoomed picture, y up. z is the zoom factor, H the height of the zoomed
// picture in twips.

#include "document/traceTypes.h"
#include "geometry/primitives.h"

namespace trace {

// Mouse position -> marker (twips of the unzoomed picture, y down).
geometry::Point markerFromMouse(double x, double y, int z);

// Element point -> picture position for drawing (pictureHeight in pixels).
geometry::Point elementToPicture(double x, double y, int z, int pictureHeight, double scaleX, double scaleY);

// Element length (a radius) -> twips on the picture.
double lengthToPicture(double r, int z, double scaleX, double scaleY);

// Snapping compares in real-world units times the zoom: the click ...
geometry::Point clickInSnapUnits(double x, double y, double pictureHeightTwips, double scaleX, double scaleY);
// ... and an element point.
geometry::Point elementInSnapUnits(double x, double y, int z);

}  // namespace trace
